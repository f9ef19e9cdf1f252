#pragma once

#include <QString>

// Short media files made with ffmpeg at test time (each takes well under a second):
//   tracks.mkv   10 s of test picture with two audio tracks (eng with the title "Director's
//                commentary", vie) and two subtitle tracks (vie SRT, eng ASS titled "Signs")
//   plain.mp4    10 s of test picture with one audio track, no subtitles
//   stream.h264  a raw video stream: plays, but no duration is known
//   extra.srt    an external subtitle file
//   notvideo.mkv text that only pretends to be a video
class MediaClips {
public:
    // Generates the files into `dir` (created when missing). False with *error when ffmpeg fails.
    static bool generate(const QString &dir, QString *error);

    explicit MediaClips(QString dir) : m_dir(std::move(dir)) {}
    QString tracks() const { return m_dir + QStringLiteral("/tracks.mkv"); }
    QString plain() const { return m_dir + QStringLiteral("/plain.mp4"); }
    QString stream() const { return m_dir + QStringLiteral("/stream.h264"); }
    QString subtitle() const { return m_dir + QStringLiteral("/extra.srt"); }
    QString notVideo() const { return m_dir + QStringLiteral("/notvideo.mkv"); }

private:
    QString m_dir;
};
