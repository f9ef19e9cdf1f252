/*
 * Checks that a byte count becomes text in KB, MB or GB, with steps of 1024, whole KB and one
 * decimal place for the larger units.
 */
#include "core/utils/FormatBytes.h"

#include <QtTest>

class FormatBytesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "0 KB";
        // 500 / 1024 is about 0.49 and rounds to 0.
        QTest::newRow("500 bytes") << qint64(500) << "0 KB";
        QTest::newRow("rounds up to 1 KB") << qint64(1023) << "1 KB";
        QTest::newRow("1 KB") << qint64(1024) << "1 KB";
        // The raw count picks the unit before rounding: 1023.999 KB becomes "1024 KB", not "1.0
        // MB".
        QTest::newRow("just below 1 MB") << qint64(1048575) << "1024 KB";
        QTest::newRow("1 MB") << qint64(1048576) << "1.0 MB";
        QTest::newRow("1.5 MB") << qint64(1572864) << "1.5 MB";
        QTest::newRow("just below 1 GB") << qint64(1073741823) << "1024.0 MB";
        QTest::newRow("1 GB") << qint64(1073741824) << "1.0 GB";
        QTest::newRow("4.7 GB") << qint64(5046586573) << "4.7 GB";
        // GB is the largest unit, so the number just grows.
        QTest::newRow("2 TB in GB") << qint64(2199023255552) << "2048.0 GB";
    }
    void format()
    {
        QFETCH(qint64, bytes);
        QTEST(formatBytes(bytes), "expected");
    }
};

QTEST_GUILESS_MAIN(FormatBytesTest)
#include "FormatBytesTest.moc"
