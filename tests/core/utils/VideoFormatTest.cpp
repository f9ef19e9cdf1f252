#include "core/utils/VideoFormat.h"

#include <QtTest>

Q_DECLARE_METATYPE(std::optional<FileFormat>)

class VideoFormatTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toVideoFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<FileFormat>>("expected");
        const std::optional<FileFormat> none;
        QTest::newRow("file name") << "Breaking.Bad.S01E02.mkv" << std::optional(FileFormat::mkv);
        QTest::newRow("upper case") << "MOVIE.MP4" << std::optional(FileFormat::mp4);
        QTest::newRow("bare extension") << "m3u8" << std::optional(FileFormat::m3u8);
        QTest::newRow("bare extension mixed case") << "Ts" << std::optional(FileFormat::ts);
        QTest::newRow("every format: avi") << "a.avi" << std::optional(FileFormat::avi);
        QTest::newRow("every format: mov") << "a.mov" << std::optional(FileFormat::mov);
        QTest::newRow("every format: m4v") << "a.m4v" << std::optional(FileFormat::m4v);
        QTest::newRow("last point counts") << "a.mkv.part" << none;
        QTest::newRow("subtitle") << "a.srt" << none;
        QTest::newRow("name without point is its own extension") << "mkv" << std::optional(FileFormat::mkv);
        QTest::newRow("trailing point") << "video." << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("hidden file") << ".mp4" << std::optional(FileFormat::mp4);
        QTest::newRow("webm is not handled") << "a.webm" << none;
    }
    void toVideoFormat()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<FileFormat>, expected);
        QCOMPARE(VideoFormatParsing::toVideoFormat(text), expected);
    }
};

QTEST_GUILESS_MAIN(VideoFormatTest)
#include "VideoFormatTest.moc"
