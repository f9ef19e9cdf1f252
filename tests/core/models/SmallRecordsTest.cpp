/*
 * Checks that two small records survive being written to JSON and read back, and that enumeration
 * values map to fixed names. The round-trip tests compare the exact text first, then parse that
 * text and compare field by field. The rejection tests are table driven: Qt Test runs the slot
 * ending in _data once to build rows, then runs the slot of the same name for each row. A row
 * spoils one key of a valid object, and the reader must fail with an error naming that key.
 */
#include "RecordFixtures.h"

#include "core/models/MediaEnums.h"
#include "core/models/ReadingProgress.h"
#include "core/models/RecentEntry.h"

#include <QtTest>

using namespace RecordFixtures;

// ReadingProgress, RecentEntry and the enumerations' names.
class SmallRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void progressRoundTrip()
    {
        // The label shows the same position as the numbers: 75 is 1 * 60 + 15, hence 01:15, and
        // 2700 / 60 is 45, hence 45:00.
        const ReadingProgress p{.current = 75, .total = 2700, .author = {}, .label = QStringLiteral("01:15 / 45:00"),
                                .isTimeBased = true};
        // Pins key order as well as content. QJsonObject keeps its keys sorted, so text in this
        // order cannot come from simply serializing toJson(). The unset author leaves out its key
        // instead of writing null.
        QCOMPARE(p.toJsonString(),
                 QStringLiteral("{\"current\":75,\"total\":2700,\"label\":\"01:15 / 45:00\",\"isTimeBased\":true}"));
        const auto back = ReadingProgress::fromJsonString(p.toJsonString());
        // QVERIFY2 returns from the test on failure, so the dereferences below are reached only
        // with a parsed record.
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(back->current, 75);
        QCOMPARE(back->total, 2700);
        QCOMPARE(back->label, p.label);
        QVERIFY(back->isTimeBased);
        QVERIFY(!back->author);

        ReadingProgress withAuthor = p;
        withAuthor.author = QStringLiteral("me");
        // Once set, author takes its place between total and label, not at the end.
        QCOMPARE(withAuthor.toJsonString(),
                 QStringLiteral("{\"current\":75,\"total\":2700,\"author\":\"me\",\"label\":\"01:15 / 45:00\",\"isTimeBased\":true}"));
        QCOMPARE(ReadingProgress::fromJson(withAuthor.toJson())->author, withAuthor.author);
    }

    void progressRequiresEveryField_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        // Undefined is not a JSON value, so it can serve as a marker in the value column telling
        // the test to remove the key.
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("current missing") << "current" << absent;
        // 1.5 is a valid JSON number but not a whole one, so the reader has to reject it instead
        // of truncating to 1.
        QTest::newRow("current real") << "current" << QJsonValue(1.5);
        QTest::newRow("total text") << "total" << QJsonValue(QStringLiteral("10"));
        QTest::newRow("label missing") << "label" << absent;
        QTest::newRow("label null") << "label" << QJsonValue(QJsonValue::Null);
        QTest::newRow("isTimeBased missing") << "isTimeBased" << absent;
        QTest::newRow("isTimeBased number") << "isTimeBased" << QJsonValue(1);
        // Author has no "missing" row because it may be absent; when present it must still be
        // text.
        QTest::newRow("author number") << "author" << QJsonValue(1);
    }
    void progressRequiresEveryField()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // Starts from an object that reads successfully, so the one changed key is the only
        // possible cause of the failure.
        QJsonObject json = ReadingProgress{.current = 1, .total = 2, .author = {}, .label = QStringLiteral("x"),
                                           .isTimeBased = false}
                               .toJson();
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        const auto p = ReadingProgress::fromJson(json);
        QVERIFY(!p.ok());
        QVERIFY2(p.error().contains(key), qPrintable(p.error()));
    }

    void recentEntryRoundTrip()
    {
        RecentEntry e{.input = QStringLiteral("https://example.test/v.mp4"), .title = {}, .isUrl = true,
                      .addedAt = sampleTime()};
        // The time is written with milliseconds and without a zone suffix, and the unset title is
        // omitted.
        QCOMPARE(e.toJsonString(), QStringLiteral("{\"input\":\"https://example.test/v.mp4\",\"isUrl\":true,"
                                                  "\"addedAt\":\"2024-05-01T20:15:03.250\"}"));
        e.title = QStringLiteral("Video");
        QCOMPARE(e.toJsonString(), QStringLiteral("{\"input\":\"https://example.test/v.mp4\",\"title\":\"Video\","
                                                  "\"isUrl\":true,\"addedAt\":\"2024-05-01T20:15:03.250\"}"));
        const auto back = RecentEntry::fromJsonString(e.toJsonString());
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(back->input, e.input);
        QCOMPARE(back->title, e.title);
        QVERIFY(back->isUrl);
        // Compares the full timestamp, so losing the 250 milliseconds while reading would fail
        // here.
        QCOMPARE(back->addedAt, e.addedAt);
    }

    void recentEntryRequiresItsFields_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("input missing") << "input" << absent;
        QTest::newRow("isUrl missing") << "isUrl" << absent;
        // The text "false" must not be converted to a boolean.
        QTest::newRow("isUrl text") << "isUrl" << QJsonValue(QStringLiteral("false"));
        QTest::newRow("addedAt missing") << "addedAt" << absent;
        // The type is right but the content is not a time: month 13, day 45 and 99:99 are all out
        // of range.
        QTest::newRow("addedAt garbage") << "addedAt" << QJsonValue(QStringLiteral("2024-13-45T99:99"));
        // Title is optional, yet a present value of the wrong type is an error, not treated as
        // absent.
        QTest::newRow("title list") << "title" << QJsonValue(QJsonArray{});
    }
    void recentEntryRequiresItsFields()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = RecentEntry{.input = QStringLiteral("ABC"), .title = {}, .isUrl = false, .addedAt = sampleTime()}
                               .toJson();
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        const auto e = RecentEntry::fromJson(json);
        QVERIFY(!e.ok());
        QVERIFY2(e.error().contains(key), qPrintable(e.error()));
    }

    void enumerationNames()
    {
        // enumText gives the type name, a dot and the value name, whereas enumValueName below
        // gives the value name alone.
        QCOMPARE(enumText(FileFormat::mp4), QStringLiteral("FileFormat.mp4"));
        QCOMPARE(enumText(FileCategory::tvSeries), QStringLiteral("FileCategory.tvSeries"));
        QCOMPARE(enumText(SortOrder::dateOld), QStringLiteral("SortOrder.dateOld"));
        QCOMPARE(enumText(FilmSortOrder::none), QStringLiteral("FilmSortOrder.none"));
        QCOMPARE(enumText(ViewMode::list), QStringLiteral("ViewMode.list"));
        QCOMPARE(enumText(AudioLang::thuyetMinh), QStringLiteral("AudioLang.thuyetMinh"));
        QCOMPARE(enumText(SourceHost::tavrin), QStringLiteral("SourceHost.tavrin"));

        QStringList formats;
        for (FileFormat f : enumValues<FileFormat>())
            formats << enumValueName(f);
        // List comparison depends on order, so adding, removing or moving an enumerator means
        // updating the expected list here.
        QCOMPARE(formats, (QStringList{"mp4", "mkv", "avi", "mov", "m3u8", "m4v", "ts"}));
        QStringList orders;
        for (FilmSortOrder o : enumValues<FilmSortOrder>())
            orders << enumValueName(o);
        QCOMPARE(orders, (QStringList{"none", "nameAZ", "nameZA", "dateNew", "dateOld"}));
        QStringList hosts;
        for (SourceHost h : enumValues<SourceHost>())
            hosts << enumValueName(h);
        QCOMPARE(hosts, (QStringList{"tavrin", "onedrive", "gdrive", "fshare", "pikpak", "webdav"}));

        QCOMPARE(enumFromValueName<SortOrder>(u"nameZA"), std::optional<SortOrder>(SortOrder::nameZA));
        // Lookup is separate for each enumeration: "none" names a FilmSortOrder value but no
        // SortOrder value, so the result is nullopt.
        QCOMPARE(enumFromValueName<SortOrder>(u"none"), std::nullopt);
        QCOMPARE(enumFromValueName<AudioLang>(u"VietSub"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(SmallRecordsTest)
#include "SmallRecordsTest.moc"
