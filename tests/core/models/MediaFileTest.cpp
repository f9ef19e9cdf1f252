/*
 * Checks how a MediaFile turns into JSON and back, and what its reader accepts. Most tests start
 * from the valid minimalFile() fixture, change one thing in the record or in its JSON, and read
 * the result. Three kinds of bad field are told apart: a wrong format or category falls back to a
 * default, a null optional counts as absent, and other mistyped fields make the record unreadable
 * with an error naming the key. Times are read in several ISO forms but written as local time,
 * with microseconds only where there are some. The last tests cover copyWith() and displayName(),
 * which work on the record without JSON.
 */
#include "RecordFixtures.h"

#include "core/models/MediaFile.h"

#include <QtTest>

using namespace RecordFixtures;
using namespace std::chrono_literals;

class MediaFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Compares with literal text because a QJsonObject sorts its keys and would hide a change in
    // the order of fields. The duration is written as a count of microseconds: 90 s become
    // 90000000.
    void fullRecordWritesKeysInFieldOrder()
    {
        MediaFile f = minimalFile(QStringLiteral("/srv/Show/E01.mkv"));
        f.id = QStringLiteral("abc");
        f.category = FileCategory::tvSeries;
        f.duration = 90s;
        f.serverKey = QStringLiteral("s1");
        f.coverPath = QStringLiteral("https://img/c.jpg");
        f.title = QStringLiteral("Tập 1");
        f.sourceCode = QStringLiteral("X12");
        QCOMPARE(f.toJsonString(),
                 QStringLiteral("{\"id\":\"abc\",\"name\":\"Film.mkv\",\"path\":\"/srv/Show/E01.mkv\",\"size\":1234,"
                                "\"format\":\"mkv\",\"category\":\"tvSeries\",\"duration\":90000000,"
                                "\"addedAt\":\"2024-05-01T20:15:03.250\",\"serverKey\":\"s1\","
                                "\"coverPath\":\"https://img/c.jpg\",\"title\":\"Tập 1\",\"sourceCode\":\"X12\"}"));

        const auto back = MediaFile::fromJsonString(f.toJsonString());
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(back->toJsonString(), f.toJsonString());
        // The fields are compared on their own as well, since equal texts only show that reading
        // and writing agree with each other.
        QCOMPARE(back->duration, std::optional<std::chrono::microseconds>(90s));
        QCOMPARE(back->addedAt, f.addedAt);
        QCOMPARE(back->category, FileCategory::tvSeries);
        QCOMPARE(back->title, f.title);
    }

    void absentOptionalsAreNotWritten()
    {
        const MediaFile f = minimalFile();
        const QString text = f.toJsonString();
        // The fixture's id is not spelled out in the test, so it is filled in from the record; the
        // rest of the text is fixed.
        QCOMPARE(text, QStringLiteral("{\"id\":\"%1\",\"name\":\"Film.mkv\",\"path\":\"/home/u/Documents/Ciravo/Film.mkv\","
                                      "\"size\":1234,\"format\":\"mkv\",\"category\":\"movie\","
                                      "\"addedAt\":\"2024-05-01T20:15:03.250\"}")
                           .arg(f.id));
        QVERIFY(!text.contains(QLatin1String("null")));
        // Goes through the JSON object this time, where the test above read the text.
        const auto back = MediaFile::fromJson(f.toJson());
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QVERIFY(!back->duration && !back->serverKey && !back->coverPath && !back->title && !back->sourceCode);
    }

    void emptyServerKeyIsKept()
    {
        MediaFile f = minimalFile();
        // The optional is set even though the string in it is null. Present but empty has to stay
        // different from absent, so the key must be written and come back as an empty string.
        f.serverKey = QString();
        const QJsonObject json = f.toJson();
        QVERIFY(json.contains(QLatin1String("serverKey")));
        const auto back = MediaFile::fromJson(json);
        QVERIFY(back.ok());
        QVERIFY(back->serverKey.has_value());
        QVERIFY(back->serverKey->isEmpty());
    }

    void formatAndCategoryDefaults_data()
    {
        QTest::addColumn<QJsonValue>("format");
        QTest::addColumn<QJsonValue>("category");
        QTest::addColumn<FileFormat>("expectedFormat");
        QTest::addColumn<FileCategory>("expectedCategory");
        // Undefined stands for a key that is left out, which is not the same as the JSON null used
        // in a row below.
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("both absent") << absent << absent << FileFormat::mp4 << FileCategory::movie;
        QTest::newRow("unknown names") << QJsonValue(QStringLiteral("webm")) << QJsonValue(QStringLiteral("anime"))
                                       << FileFormat::mp4 << FileCategory::movie;
        // Names are matched by case: "MKV" is as unknown as "webm" and gives mp4.
        QTest::newRow("value names are exact") << QJsonValue(QStringLiteral("MKV"))
                                               << QJsonValue(QStringLiteral("TvSeries"))
                                               << FileFormat::mp4 << FileCategory::movie;
        QTest::newRow("text form is not a value name") << QJsonValue(QStringLiteral("FileFormat.ts"))
                                                       << QJsonValue(QJsonValue::Null)
                                                       << FileFormat::mp4 << FileCategory::movie;
        // A number or a bool gives the default instead of an error. Only these two fields are so
        // lenient; see unreadableRecords_data() for the others.
        QTest::newRow("wrong types") << QJsonValue(3) << QJsonValue(true) << FileFormat::mp4 << FileCategory::movie;
        QTest::newRow("known names") << QJsonValue(QStringLiteral("m3u8")) << QJsonValue(QStringLiteral("tvSeries"))
                                     << FileFormat::m3u8 << FileCategory::tvSeries;
    }
    void formatAndCategoryDefaults()
    {
        QFETCH(QJsonValue, format);
        QFETCH(QJsonValue, category);
        // The fixture has both keys already, so they are removed first; otherwise the rows with
        // absent values would test the fixture's own format and category.
        QJsonObject json = minimalFile().toJson();
        json.remove(QLatin1String("format"));
        json.remove(QLatin1String("category"));
        if (!format.isUndefined())
            json.insert(QLatin1String("format"), format);
        if (!category.isUndefined())
            json.insert(QLatin1String("category"), category);
        const auto f = MediaFile::fromJson(json);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QTEST(f->format, "expectedFormat");
        QTEST(f->category, "expectedCategory");
    }

    void unreadableRecords_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // Undefined: the key is removed
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("id missing") << "id" << absent;
        QTest::newRow("id number") << "id" << QJsonValue(5);
        QTest::newRow("name null") << "name" << QJsonValue(QJsonValue::Null);
        QTest::newRow("path list") << "path" << QJsonValue(QJsonArray{QStringLiteral("a")});
        QTest::newRow("size missing") << "size" << absent;
        QTest::newRow("size text") << "size" << QJsonValue(QStringLiteral("1234"));
        // 12.5 must be refused, not cut down to 12.
        QTest::newRow("size with fraction") << "size" << QJsonValue(12.5);
        // 1e30 is a whole number but far above the 64-bit limit of about 9.2e18, so it has to be
        // refused before any conversion to an integer.
        QTest::newRow("size beyond 64 bits") << "size" << QJsonValue(1e30);
        QTest::newRow("addedAt missing") << "addedAt" << absent;
        QTest::newRow("addedAt not a date") << "addedAt" << QJsonValue(QStringLiteral("yesterday"));
        QTest::newRow("addedAt empty") << "addedAt" << QJsonValue(QString());
        // A number is not taken as a count of seconds; the time must be text.
        QTest::newRow("addedAt number") << "addedAt" << QJsonValue(1714594503);
        // Durations are whole microseconds, so a fraction is an error here as it is for size.
        QTest::newRow("duration real") << "duration" << QJsonValue(1.5);
        QTest::newRow("duration text") << "duration" << QJsonValue(QStringLiteral("90"));
        // From here on the fields are optional. Leaving them out is fine, but a value of the wrong
        // type still spoils the whole record instead of being dropped.
        QTest::newRow("serverKey number") << "serverKey" << QJsonValue(7);
        QTest::newRow("coverPath object") << "coverPath" << QJsonValue(QJsonObject{});
        QTest::newRow("title bool") << "title" << QJsonValue(false);
        QTest::newRow("sourceCode list") << "sourceCode" << QJsonValue(QJsonArray{});
    }
    void unreadableRecords()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = minimalFile().toJson();
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        const auto f = MediaFile::fromJson(json);
        QVERIFY(!f.ok());
        // The message has to name the field at fault, or a failed read could not be traced to its
        // cause.
        QVERIFY2(f.error().contains(key), qPrintable(f.error()));
    }

    void nullOptionalsReadAsAbsent()
    {
        QJsonObject json = minimalFile().toJson();
        // The list has to match the optional fields of the record: null in a required field is an
        // error, as the "name null" row above shows.
        for (const char *key : {"duration", "serverKey", "coverPath", "title", "sourceCode"})
            json.insert(QLatin1String(key), QJsonValue::Null);
        const auto f = MediaFile::fromJson(json);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QVERIFY(!f->duration && !f->serverKey && !f->coverPath && !f->title && !f->sourceCode);
    }

    void readsAnyIsoDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // Built without a zone, so it means local time, the same way the reader takes a text
        // without one.
        const QDateTime local(QDate(2024, 5, 1), QTime(20, 15, 3, 250));
        QTest::newRow("local with ms") << "2024-05-01T20:15:03.250" << local;
        QTest::newRow("local with microseconds") << "2024-05-01T20:15:03.250000" << local;
        QTest::newRow("without fraction") << "2024-05-01T20:15:03" << QDateTime(QDate(2024, 5, 1), QTime(20, 15, 3));
        QTest::newRow("utc") << "2024-05-01T13:15:03.250Z"
                             << QDateTime(QDate(2024, 5, 1), QTime(13, 15, 3, 250), Qt::UTC);
        // 20:15 at +07:00 is 13:15 UTC, the same instant as in the row above.
        QTest::newRow("offset") << "2024-05-01T20:15:03.250+07:00"
                                << QDateTime(QDate(2024, 5, 1), QTime(13, 15, 3, 250), Qt::UTC);
    }
    void readsAnyIsoDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QJsonObject json = minimalFile().toJson();
        json.insert(QLatin1String("addedAt"), text);
        const auto f = MediaFile::fromJson(json);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        // QDateTime compares instants, so the time read and the expected one match even if they
        // are held in different zones.
        QCOMPARE(f->addedAt, expected);
        // Written back as local time without a zone.
        QCOMPARE(f->toJson().value(QLatin1String("addedAt")).toString(),
                 expected.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    }

    // Other devices write microseconds; they come back exactly as written, never rounded.
    void microsecondsSurviveAReadAndAWrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("six digits") << "2024-05-02T11:12:13.456789" << "2024-05-02T11:12:13.456789";
        // Rounding to milliseconds would carry .999999 into 11:12:14, so the digits below the
        // millisecond must be kept apart and not rounded in.
        QTest::newRow("would round up into the next second") << "2024-05-02T11:12:13.999999"
                                                             << "2024-05-02T11:12:13.999999";
        QTest::newRow("one microsecond") << "2024-05-02T11:12:13.000001" << "2024-05-02T11:12:13.000001";
        // Four digits are a fraction, not a count: .4567 means 456700 microseconds, and the
        // written form is filled up to six digits.
        QTest::newRow("four digits") << "2024-05-02T11:12:13.4567" << "2024-05-02T11:12:13.456700";
        QTest::newRow("milliseconds stay milliseconds") << "2024-05-02T11:12:13.456" << "2024-05-02T11:12:13.456";
        // Microseconds of zero are not written, so six digits shrink to three, while .456789 keeps
        // all six.
        QTest::newRow("zero microseconds") << "2024-05-02T11:12:13.456000" << "2024-05-02T11:12:13.456";
        // Digits past the sixth are cut off: .456789123 becomes .456789.
        QTest::newRow("nanoseconds keep their microseconds") << "2024-05-02T11:12:13.456789123"
                                                             << "2024-05-02T11:12:13.456789";
    }
    void microsecondsSurviveAReadAndAWrite()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QJsonObject json = minimalFile().toJson();
        json.insert(QLatin1String("addedAt"), text);
        const auto f = MediaFile::fromJson(json);
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QCOMPARE(f->toJson().value(QLatin1String("addedAt")).toString(), written);
        // "2024-05-02T11:12:13." is 20 characters long, so the three from position 20 are the
        // milliseconds: 456 for .456789, 999 for .999999. This shows that addedAt itself was not
        // rounded up.
        QCOMPARE(f->addedAt.time().msec(), written.mid(20, 3).toInt());
        // A second trip, now through text, has to leave the time as the first one wrote it, so
        // repeated saving does not wear it down.
        const auto again = MediaFile::fromJsonString(f->toJsonString());
        QCOMPARE(again->toJson().value(QLatin1String("addedAt")).toString(), written);
    }

    void copyWithChangesOnlyGivenFields()
    {
        MediaFile f = minimalFile();
        f.coverPath = QStringLiteral("old.jpg");
        f.sourceCode = QStringLiteral("C1");
        f.title = QStringLiteral("T");
        // Names only the path; what is not named stays unset in the changes and is taken over from
        // f.
        const MediaFile moved = f.copyWith({.path = QStringLiteral("/new/Film.mkv")});
        QCOMPARE(moved.path, QStringLiteral("/new/Film.mkv"));
        QCOMPARE(moved.coverPath, f.coverPath);
        QCOMPARE(moved.sourceCode, f.sourceCode);
        QCOMPARE(moved.id, f.id); // the creator computes ids; copyWith does not
        QCOMPARE(f.path, QStringLiteral("/home/u/Documents/Ciravo/Film.mkv"));

        // Designated initializers must follow the order in which the fields are declared, so
        // reordering the fields of the changes breaks calls like this one.
        const MediaFile covered = f.copyWith({.coverPath = QStringLiteral("new.jpg"), .sourceCode = QStringLiteral("C2")});
        QCOMPARE(covered.coverPath, std::optional<QString>(QStringLiteral("new.jpg")));
        QCOMPARE(covered.sourceCode, std::optional<QString>(QStringLiteral("C2")));
        QCOMPARE(covered.path, f.path);
        QCOMPARE(covered.title, f.title);

        const MediaFile same = f.copyWith({});
        QCOMPARE(same.toJsonString(), f.toJsonString());
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonValue>("title");
        QTest::addColumn<QString>("expected");
        // Only what follows the last point goes; the points inside the name stay.
        QTest::newRow("extension dropped") << "Breaking.Bad.S01E02.mkv" << QJsonValue(QJsonValue::Null) << "Breaking.Bad.S01E02";
        QTest::newRow("no extension") << "Trailer" << QJsonValue(QJsonValue::Null) << "Trailer";
        // A point in first place does not start an extension, otherwise the name shown would be
        // empty.
        QTest::newRow("leading point only") << ".hidden" << QJsonValue(QJsonValue::Null) << ".hidden";
        QTest::newRow("title wins") << "a.mp4" << QJsonValue(QStringLiteral("Tập 1")) << "Tập 1";
        // A title that is set but empty wins over the file name, so the name shown is empty and
        // not "a".
        QTest::newRow("empty title is a title") << "a.mp4" << QJsonValue(QString()) << "";
    }
    void displayName()
    {
        QFETCH(QString, name);
        QFETCH(QJsonValue, title);
        MediaFile f = minimalFile();
        f.name = name;
        // The null rows leave the title unset. An empty string still counts as a string and sets
        // it, which is what the last row depends on.
        if (title.isString())
            f.title = title.toString();
        QTEST(f.displayName(), "expected");
    }
};

QTEST_GUILESS_MAIN(MediaFileTest)
#include "MediaFileTest.moc"
