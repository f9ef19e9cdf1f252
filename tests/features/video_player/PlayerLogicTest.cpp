#include "core/utils/UrlRedaction.h"
#include "features/video_player/MediaPlayer.h"
#include "features/video_player/MediaTrack.h"
#include "features/video_player/PlayTarget.h"
#include "features/video_player/PlayerClock.h"
#include "features/video_player/TrackLabels.h"
#include "features/video_player/VideoPlayerRegistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QtTest>

namespace {
MediaFile fileNamed(const QString &name)
{
    MediaFile file;
    file.path = QStringLiteral("/videos/") + name;
    file.id = QString::fromLatin1(QCryptographicHash::hash(file.path.toUtf8(), QCryptographicHash::Sha1).toHex());
    file.name = name;
    return file;
}
} // namespace

class PlayerLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clock_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("59 s") << qint64(59) << "00:59";
        QTest::newRow("just under an hour") << qint64(3599) << "59:59";
        QTest::newRow("one hour") << qint64(3600) << "01:00:00";
        QTest::newRow("12:34:56") << qint64(45296) << "12:34:56";
        QTest::newRow("hours beyond two digits") << qint64(100 * 3600 + 61) << "100:01:01";
    }
    void clock()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(fmtTime(seconds), text);
    }

    void trackLabel_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::newRow("auto") << "" << "eng" << "auto" << "Auto";
        QTest::newRow("off") << "" << "" << "no" << "Tắt";
        QTest::newRow("language and title") << "Director's commentary" << "eng" << "3" << "English — Director's commentary";
        QTest::newRow("language only") << "" << "vie" << "2" << "Tiếng Việt (Track 2)";
        QTest::newRow("unknown code in upper case") << "" << "ger" << "5" << "GER (Track 5)";
        QTest::newRow("title only") << "Signs" << "" << "4" << "Signs (Track 4)";
        QTest::newRow("neither") << "" << "" << "1" << "Track 1";
        QTest::newRow("code trimmed and lower-cased") << "  " << " JA " << "6" << "日本語 (Track 6)";
        QTest::newRow("two-letter code") << "" << "zh" << "7" << "中文 (Track 7)";
        QTest::newRow("und") << "" << "und" << "8" << "Unknown (Track 8)";
    }
    void trackLabel()
    {
        QFETCH(QString, title);
        QFETCH(QString, language);
        QFETCH(QString, id);
        QFETCH(QString, label);
        QCOMPARE(TrackLabels::trackLabel(title, language, id), label);
    }

    void subFormatLabel_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<QString>("label");
        QTest::newRow("subrip") << "subrip" << "" << "SRT";
        QTest::newRow("pgs") << "hdmv_pgs_subtitle" << "" << "PGS";
        QTest::newRow("ass") << "ass" << "" << "ASS";
        QTest::newRow("webvtt") << "webvtt" << "" << "WebVTT";
        QTest::newRow("mov_text") << "mov_text" << "" << "TXT";
        QTest::newRow("dvb") << "dvb_subtitle" << "" << "DVB";
        QTest::newRow("eia_608") << "eia_608" << "" << "CC";
        QTest::newRow("other codec in upper case") << "dvd_subtitle" << "" << "DVD_SUBTITLE";
        QTest::newRow("codec wins over decoder") << "subrip" << "ass" << "SRT";
        QTest::newRow("decoder with ass") << "" << "ASS (Advanced SSA) subtitle" << "ASS";
        QTest::newRow("decoder with ssa") << "" << "libavcodec ssa" << "ASS";
        QTest::newRow("decoder with srt") << "" << "SRT text" << "SRT";
        QTest::newRow("decoder with vtt") << "" << "VTT" << "WebVTT";
        QTest::newRow("decoder with pgs") << "" << "PGS bitmap" << "PGS";
        QTest::newRow("nothing known") << "" << "teletext" << "";
    }
    void subFormatLabel()
    {
        QFETCH(QString, codec);
        QFETCH(QString, decoder);
        QFETCH(QString, label);
        MediaTrack track;
        track.id = QStringLiteral("1");
        track.type = QStringLiteral("sub");
        track.codec = codec;
        track.decoder = decoder;
        QCOMPARE(TrackLabels::subFormatLabel(track), label);
    }

    void registryHandsOverFiles()
    {
        VideoPlayerRegistry registry{VideoPlayerController::Setup{}};
        const MediaFile file = fileNamed(QStringLiteral("A.mkv"));
        QCOMPARE(registry.registerFile(file).id, file.id);
        QVERIFY(registry.get(file.id));
        QCOMPARE(registry.get(file.id)->name, QStringLiteral("A.mkv"));
        QVERIFY(!registry.get(QStringLiteral("unknown")));
    }

    void playlistOfOneHasNoNext()
    {
        VideoPlayerRegistry registry{VideoPlayerController::Setup{}};
        registry.registerPlaylist({fileNamed(QStringLiteral("only.mkv"))}, 0);
        QVERIFY(!registry.nextFile());
        registry.advance();
        QCOMPARE(registry.currentIndex(), 0);
    }

    void playlistAdvancesToTheLast()
    {
        VideoPlayerRegistry registry{VideoPlayerController::Setup{}};
        QList<MediaFile> files{fileNamed(QStringLiteral("E01.mkv")), fileNamed(QStringLiteral("E02.mkv")),
                               fileNamed(QStringLiteral("E03.mkv"))};
        registry.registerPlaylist(files, 1);
        files.removeLast(); // the registry keeps its own copy
        QCOMPARE(registry.nextFile()->name, QStringLiteral("E03.mkv"));
        registry.advance();
        QCOMPARE(registry.currentIndex(), 2);
        QVERIFY(!registry.nextFile());
        registry.advance();
        QCOMPARE(registry.currentIndex(), 2);
    }

    void engineOptionsAreTheTable()
    {
        QMap<QByteArray, QByteArray> options;
        for (const auto &[name, value] : MediaPlayer::engineOptions(QStringLiteral("/tmp/cache")))
            options.insert(name, value);
        const QList<QPair<QByteArray, QByteArray>> expected = {
            {"idle", "yes"}, {"pause", "yes"}, {"keep-open", "yes"}, {"audio-display", "no"},
            {"network-timeout", "5"}, {"scale", "bilinear"}, {"dscale", "bilinear"}, {"dither", "no"},
            {"cache", "yes"}, {"cache-on-disk", "yes"}, {"demuxer-max-bytes", "67108864"},
            {"demuxer-max-back-bytes", "67108864"}, {"sub-ass", "yes"}, {"sub-visibility", "yes"},
            {"secondary-sub-visibility", "yes"}, {"hr-seek", "yes"}, {"hr-seek-framedrop", "no"},
            {"correct-downscaling", "no"}, {"linear-downscaling", "no"}, {"sigmoid-upscaling", "no"},
            {"hdr-compute-peak", "no"}, {"subs-fallback", "yes"}, {"subs-with-matching-audio", "yes"},
            {"osc", "no"}, {"osd-level", "0"}, {"vo", "libmpv"}, {"hwdec", "auto"},
            {"demuxer-lavf-o", "seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
                               "protocol_whitelist=[udp,rtp,tcp,tls,data,file,http,https,crypto]"},
        };
        for (const auto &[name, value] : expected)
            QCOMPARE(options.value(name), value);
        QCOMPARE(options.value("cache-dir"), QDir::toNativeSeparators(QStringLiteral("/tmp/cache")).toUtf8());
    }

    void playTargetRecords_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("relative path") << "clip.mkv" << QDir::current().absoluteFilePath("clip.mkv") << "clip.mkv";
        QTest::newRow("file URL") << "file:///videos/A%20B.mp4" << "/videos/A B.mp4" << "A B.mp4";
        QTest::newRow("address") << "http://127.0.0.1:8080/media/Show.S01E02.mkv?token=x"
                                 << "http://127.0.0.1:8080/media/Show.S01E02.mkv?token=x" << "Show.S01E02.mkv";
    }
    void playTargetRecords()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFETCH(QString, name);
        const MediaFile file = PlayTarget::mediaFileFor(target);
        QCOMPARE(file.path, path);
        QCOMPARE(file.name, name);
        QCOMPARE(file.id, QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex()));
        QCOMPARE(file.format, name.endsWith(QLatin1String(".mp4")) ? FileFormat::mp4 : FileFormat::mkv);
    }

    void addressesLeaveTheLogWithoutSecrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("query and path") << "Failed to open https://h.example/dl/TOKEN/a.mkv?k=SECRET."
                                        << "Failed to open https://h.example/…";
        QTest::newRow("user info") << "open http://user:pass@127.0.0.1:81/a.mkv now" << "open http://127.0.0.1:81/… now";
        QTest::newRow("local path kept") << "open /home/u/a.mkv" << "open /home/u/a.mkv";
    }
    void addressesLeaveTheLogWithoutSecrets()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(redactUrls(text), logged);
    }
};

QTEST_GUILESS_MAIN(PlayerLogicTest)
#include "PlayerLogicTest.moc"
