#include "core/utils/LocalDateTime.h"

#include <QtTest>

// Record date-times: the form every device writes is read by a quick path of its own, anything
// else by the general ISO reader; both must give the same local time and keep microseconds.
class LocalDateTimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: refused
        QTest::addColumn<int>("extraMicroseconds");
        const auto local = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
        };
        QTest::newRow("milliseconds") << "2024-05-02T11:12:13.456" << local(2024, 5, 2, 11, 12, 13, 456) << 0;
        QTest::newRow("microseconds, not rounded") << "2024-05-02T11:12:13.456789" << local(2024, 5, 2, 11, 12, 13, 456) << 789;
        QTest::newRow("no fraction") << "2024-05-02T11:12:13" << local(2024, 5, 2, 11, 12, 13) << 0;
        QTest::newRow("one fraction digit") << "2024-05-02T11:12:13.5" << local(2024, 5, 2, 11, 12, 13, 500) << 0;
        QTest::newRow("comma fraction") << "2024-05-02T11:12:13,25" << local(2024, 5, 2, 11, 12, 13, 250) << 0;
        QTest::newRow("nine digits, the rest dropped") << "2024-05-02T11:12:13.999999999" << local(2024, 5, 2, 11, 12, 13, 999) << 999;
        QTest::newRow("surrounding spaces") << "  2024-05-02T11:12:13.100 " << local(2024, 5, 2, 11, 12, 13, 100) << 0;
        QTest::newRow("leap day") << "2024-02-29T00:00:00.000" << local(2024, 2, 29, 0, 0, 0) << 0;
        // The general reader: zones, and what the quick path leaves to it.
        QTest::newRow("UTC designator") << "2024-05-02T11:12:13.456Z"
                                        << QDateTime(QDate(2024, 5, 2), QTime(11, 12, 13, 456), Qt::UTC).toLocalTime() << 0;
        QTest::newRow("offset, microseconds") << "2024-05-02T11:12:13.000001+02:00"
                                              << QDateTime(QDate(2024, 5, 2), QTime(9, 12, 13), Qt::UTC).toLocalTime() << 1;
        QTest::newRow("end of day as 24:00") << "2024-05-02T24:00:00" << local(2024, 5, 3, 0, 0, 0) << 0;
        QTest::newRow("no seconds") << "2024-05-02T11:12" << local(2024, 5, 2, 11, 12, 0) << 0;
        // Refused by both.
        QTest::newRow("not a leap year") << "2023-02-29T00:00:00.000" << QDateTime() << 0;
        QTest::newRow("month 13") << "2024-13-01T00:00:00" << QDateTime() << 0;
        QTest::newRow("minute 60") << "2024-05-02T11:60:00" << QDateTime() << 0;
        QTest::newRow("letters in the time") << "2024-05-02T1a:12:13" << QDateTime() << 0;
        QTest::newRow("dot without digits") << "2024-05-02T11:12:13." << QDateTime() << 0;
        QTest::newRow("letters in the fraction") << "2024-05-02T11:12:13.4x6" << QDateTime() << 0;
        QTest::newRow("empty") << "" << QDateTime() << 0;
        QTest::newRow("words") << "yesterday" << QDateTime() << 0;
    }
    void reads()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QFETCH(int, extraMicroseconds);
        const std::optional<StoredDateTime> read = LocalDateTime::fromText(text);
        QCOMPARE(read.has_value(), expected.isValid());
        if (!read)
            return;
        QCOMPARE(read->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QCOMPARE(read->timeSpec(), Qt::LocalTime);
        QCOMPARE(read->extraMicroseconds(), extraMicroseconds);
    }

    // What this version writes reads back to the same text.
    void writesWhatItReads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("milliseconds") << "2024-05-02T11:12:13.456";
        QTest::newRow("microseconds") << "2024-05-02T11:12:13.456789";
        QTest::newRow("one microsecond") << "1999-12-31T23:59:59.000001";
    }
    void writesWhatItReads()
    {
        QFETCH(QString, text);
        const std::optional<StoredDateTime> read = LocalDateTime::fromText(text);
        QVERIFY(read);
        QCOMPARE(LocalDateTime::toText(*read), text);
    }
};

QTEST_GUILESS_MAIN(LocalDateTimeTest)
#include "LocalDateTimeTest.moc"
