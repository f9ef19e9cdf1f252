/*
 * Builds the clips by writing the small text files first and then running ffmpeg three times on
 * generated picture and sound. Each step runs only if the one before succeeded, and the first
 * failure leaves its message in *error. Files already made stay in the folder, and a new run
 * overwrites them.
 */
#include "support/MediaClips.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// A short write counts as a failure too, for example on a full disk.
bool writeFile(const QString &path, const QByteArray &content, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

// Blocks for up to 60 s. A missing ffmpeg program also ends here as a failure, because the wait
// then returns false. "-y" overwrites old output without asking, and "-v error" keeps the error
// text down to real errors.
bool ffmpeg(const QStringList &arguments, QString *error)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg %1 failed: %2").arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

// The cue lasts 10 s, as long as the picture, so a subtitle is showing at any position.
const char kSrt[] = "1\n00:00:00,000 --> 00:00:10,000\nXin chào\n\n";
const char kAss[] =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\n"
    "Style: Default,DejaVu Sans,28,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,8,10,10,10,1\n\n"
    "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:00.00,0:00:10.00,Default,,0,0,0,,Signs\n";
const char kExternalSrt[] = "1\n00:00:00,000 --> 00:00:10,000\nExternal line\n\n";

} // namespace

bool MediaClips::generate(const QString &dir, QString *error)
{
    QDir().mkpath(dir);
    const MediaClips clips(dir);
    const QString srt = dir + QStringLiteral("/embedded.srt");
    const QString ass = dir + QStringLiteral("/embedded.ass");
    // The embedded subtitles must exist before ffmpeg runs, as it reads them as inputs. The text
    // posing as a video is 33 bytes repeated 200 times, 6600 bytes.
    if (!writeFile(srt, kSrt, error) || !writeFile(ass, kAss, error) || !writeFile(clips.subtitle(), kExternalSrt, error)
        || !writeFile(clips.notVideo(), QByteArray("This is plain text, not a video.\n").repeated(200), error))
        return false;
    const QStringList picture{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc2=size=640x360:rate=25:duration=10")};
    // A key frame at least every 25 frames is one per second at 25 frames a second, which gives
    // seeks close targets.
    const QStringList h264{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                           QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    auto sine = [](int hz) {
        return QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=%1:duration=10").arg(hz)};
    };
    // Inputs are numbered in this order: 0 picture, 1 the 440 Hz tone, 2 the 660 Hz tone, 3 SRT, 4
    // ASS. The maps below rely on it; without them ffmpeg would keep only one stream of each kind.
    QStringList tracks = picture + sine(440) + sine(660) + QStringList{QStringLiteral("-i"), srt, QStringLiteral("-i"), ass};
    tracks << QStringLiteral("-map") << QStringLiteral("0:v") << QStringLiteral("-map") << QStringLiteral("1:a")
           << QStringLiteral("-map") << QStringLiteral("2:a") << QStringLiteral("-map") << QStringLiteral("3:s")
           << QStringLiteral("-map") << QStringLiteral("4:s");
    // These indexes count output streams per kind, in map order: a:0 is the 440 Hz tone and s:1
    // the ASS track.
    tracks << h264 << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("64k")
           << QStringLiteral("-c:s:0") << QStringLiteral("srt") << QStringLiteral("-c:s:1") << QStringLiteral("ass")
           << QStringLiteral("-metadata:s:a:0") << QStringLiteral("language=eng")
           << QStringLiteral("-metadata:s:a:0") << QStringLiteral("title=Director's commentary")
           << QStringLiteral("-metadata:s:a:1") << QStringLiteral("language=vie")
           << QStringLiteral("-metadata:s:s:0") << QStringLiteral("language=vie")
           << QStringLiteral("-metadata:s:s:1") << QStringLiteral("language=eng")
           << QStringLiteral("-metadata:s:s:1") << QStringLiteral("title=Signs") << clips.tracks();
    if (!ffmpeg(tracks, error))
        return false;
    // One video and one audio input need no maps. "+faststart" puts the index at the front of the
    // file, so playback can begin before all of it is read.
    QStringList plain = picture + sine(440);
    plain << h264 << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("64k")
          << QStringLiteral("-movflags") << QStringLiteral("+faststart") << clips.plain();
    if (!ffmpeg(plain, error))
        return false;
    // The raw format has no container to hold a duration.
    QStringList stream = picture;
    stream << h264 << QStringLiteral("-f") << QStringLiteral("h264") << clips.stream();
    return ffmpeg(stream, error);
}
