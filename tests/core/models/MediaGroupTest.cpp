/*
 * Checks how a MediaGroup is written to JSON and read back, how a changed copy is made, and how
 * the number of episodes to show is chosen. Most cases take the small valid record from
 * minimalGroup(), change one field or one JSON member, and look at the outcome, so a failure
 * points at that one change. Qt Test runs a slot ending in _data first, then its partner once per
 * row, with QFETCH picking up the row's columns by name. Reading gives a result whose record may
 * be used only when ok() is true; otherwise error() has to name the offending key.
 */
#include "RecordFixtures.h"

#include "core/models/MediaGroup.h"

#include <QtTest>

using namespace RecordFixtures;

namespace {
// The id is computed from folderPath, so the path has to be set first. The empty serverKey still
// counts as a required field: its key is expected in the JSON even though there is no text in it.
MediaGroup minimalGroup()
{
    MediaGroup g;
    g.folderPath = QStringLiteral("post:ABC123");
    g.id = MediaGroup::idFromPath(g.folderPath);
    g.name = QStringLiteral("Phim");
    g.serverKey = QString();
    g.addedAt = sampleTime();
    return g;
}
} // namespace

class MediaGroupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void idIsSha1OfUtf8Path_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // The fixed digests check the result without going through QCryptographicHash. An empty
        // path is hashed like any other text instead of giving an empty id.
        QTest::newRow("empty") << "" << "da39a3ee5e6b4b0d3255bfef95601890afd80709";
        QTest::newRow("ascii") << "abc" << "a9993e364706816aba3e25717850c26c9cd0d89d";
        // UTF-8 bytes, not UTF-16: "é" is C3 A9.
        QTest::newRow("non-ascii") << QStringLiteral("\u00e9") << QString::fromLatin1(
            QCryptographicHash::hash(QByteArray("\xc3\xa9"), QCryptographicHash::Sha1).toHex());
    }
    void idIsSha1OfUtf8Path()
    {
        QFETCH(QString, path);
        const QString id = MediaGroup::idFromPath(path);
        QTEST(id, "expected");
        // A SHA-1 digest has 20 bytes and each byte becomes two hex digits, hence 40. Ids are
        // plain strings, so a change of letter case would make equal paths compare as different.
        QCOMPARE(id.size(), 40);
        QCOMPARE(id, id.toLower());
    }

    // The comparison is on text because QJsonObject sorts its keys and would hide the order in
    // which fields are written. Moving a field in the writer breaks this case even if the JSON
    // still means the same.
    void fullRecordWritesKeysInFieldOrder()
    {
        MediaGroup g = minimalGroup();
        // A short id in place of the hash shows that the id is written as stored, not recomputed
        // from folderPath.
        g.id = QStringLiteral("g1");
        g.serverKey = QStringLiteral("7");
        g.coverPath = QStringLiteral("c.jpg");
        g.backdropPath = QStringLiteral("b.jpg");
        g.description = QStringLiteral("Mô tả \"quoted\"\n");
        g.genre = {QStringLiteral("Drama"), QStringLiteral("Crime")};
        g.info = QStringLiteral("2008 | 5 seasons");
        g.artist = {QStringLiteral("A"), QStringLiteral("B")};
        g.publisher = QStringLiteral("AMC");
        g.isMovie = true;
        g.episodeCount = 2;
        // minimalFile() sets no category, yet the expected episode text has "movie", so that value
        // comes from MediaFile itself.
        MediaFile e = minimalFile(QStringLiteral("/srv/E1.mkv"));
        e.id = QStringLiteral("f1");
        g.preloadedEpisodes = QList<MediaFile>{e};
        g.sourceCode = QStringLiteral("ABC123");
        g.year = 2008;
        g.rating = 8.0;
        g.totalEpisodes = 62;
        // A whole rating keeps its decimal part, 8.0, while the integer fields such as year are
        // written without one.
        const QString expected = QStringLiteral(
            "{\"id\":\"g1\",\"name\":\"Phim\",\"folderPath\":\"post:ABC123\",\"serverKey\":\"7\",\"coverPath\":\"c.jpg\","
            "\"backdropPath\":\"b.jpg\",\"description\":\"Mô tả \\\"quoted\\\"\\n\",\"genre\":[\"Drama\",\"Crime\"],"
            "\"info\":\"2008 | 5 seasons\",\"artist\":[\"A\",\"B\"],\"publisher\":\"AMC\",\"isMovie\":true,"
            "\"addedAt\":\"2024-05-01T20:15:03.250\",\"episodeCount\":2,\"preloadedEpisodes\":["
            "{\"id\":\"f1\",\"name\":\"Film.mkv\",\"path\":\"/srv/E1.mkv\",\"size\":1234,\"format\":\"mkv\",\"category\":\"movie\","
            "\"addedAt\":\"2024-05-01T20:15:03.250\"}],\"sourceCode\":\"ABC123\",\"year\":2008,\"rating\":8.0,"
            "\"totalEpisodes\":62}");
        QCOMPARE(g.toJsonString(), expected);

        const auto back = MediaGroup::fromJsonString(expected);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        // Writing the record that was just read has to give the same text again, which catches a
        // field that is written but not read back, or read back changed.
        QCOMPARE(back->toJsonString(), expected);
        QCOMPARE(back->preloadedEpisodes->size(), 1);
        QCOMPARE(back->preloadedEpisodes->first().path, QStringLiteral("/srv/E1.mkv"));
        QCOMPARE(back->rating, std::optional<double>(8.0));
        QCOMPARE(back->description, g.description);
    }

    void minimalRecordHasOnlyRequiredKeys()
    {
        const MediaGroup g = minimalGroup();
        const QJsonObject json = g.toJson();
        // keys() returns the names sorted, so the expected list is alphabetical and not in field
        // order. A false isMovie, empty lists and unset optional fields must leave no key behind.
        QCOMPARE(json.keys(), (QStringList{QStringLiteral("addedAt"), QStringLiteral("folderPath"), QStringLiteral("id"),
                                           QStringLiteral("name"), QStringLiteral("serverKey")}));
        const auto back = MediaGroup::fromJson(json);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        // Keys that are missing read back as false, as an empty list or as no value, so leaving
        // them out loses nothing.
        QVERIFY(!back->isMovie);
        QVERIFY(back->genre.isEmpty() && back->artist.isEmpty());
        QVERIFY(!back->preloadedEpisodes);
    }

    // An empty list of episodes is not the same as no list. It has to survive the round trip as a
    // list with nothing in it, because displayEpisodeCount() then answers 0 instead of looking at
    // episodeCount.
    void emptyPreloadedListIsKept()
    {
        MediaGroup g = minimalGroup();
        g.preloadedEpisodes = QList<MediaFile>{};
        QVERIFY(g.toJsonString().contains(QLatin1String("\"preloadedEpisodes\":[]")));
        const auto back = MediaGroup::fromJsonString(g.toJsonString());
        QVERIFY(back.ok());
        QVERIFY(back->preloadedEpisodes.has_value());
        QCOMPARE(back->displayEpisodeCount(), 0);
    }

    // The two lists follow different rules. A genre that is not a list is ignored and reads as
    // empty, while an artist that is neither a list nor null makes the whole record unreadable.
    void lenientAndStrictLists_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("genre plain string") << "genre" << QJsonValue(QStringLiteral("Drama")) << true << QStringList{};
        QTest::newRow("genre object") << "genre" << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}}) << true << QStringList{};
        // Elements that are not strings are turned into text one by one, so 7 becomes "7" and a
        // null inside the list becomes the word "null", not a gap.
        QTest::newRow("genre mixed list") << "genre"
                                          << QJsonValue(QJsonArray{QStringLiteral("Drama"), 7, 2.5, true, QJsonValue::Null})
                                          << true << QStringList{"Drama", "7", "2.5", "true", "null"};
        QTest::newRow("artist plain string") << "artist" << QJsonValue(QStringLiteral("A")) << false << QStringList{};
        QTest::newRow("artist number") << "artist" << QJsonValue(3) << false << QStringList{};
        // Null in place of the whole list reads like a missing key, unlike null as an element.
        QTest::newRow("artist null") << "artist" << QJsonValue(QJsonValue::Null) << true << QStringList{};
        QTest::newRow("artist list") << "artist" << QJsonValue(QJsonArray{QStringLiteral("A"), 1}) << true
                                     << QStringList{"A", "1"};
    }
    void lenientAndStrictLists()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, readable);
        QJsonObject json = minimalGroup().toJson();
        json.insert(key, value);
        const auto g = MediaGroup::fromJson(json);
        QCOMPARE(g.ok(), readable);
        // The record may be touched only if reading succeeded; for the other rows the message must
        // say which key was at fault.
        if (readable)
            QTEST(key == QLatin1String("genre") ? g->genre : g->artist, "expected");
        else
            QVERIFY2(g.error().contains(key), qPrintable(g.error()));
    }

    // A false flag is left out and a missing flag reads as false, so both states survive a round
    // trip although only one is written.
    void isMovieOnlyWrittenWhenTrue()
    {
        MediaGroup g = minimalGroup();
        QVERIFY(!g.toJson().contains(QLatin1String("isMovie")));
        QVERIFY(!MediaGroup::fromJson(g.toJson())->isMovie);
        g.isMovie = true;
        QCOMPARE(g.toJson().value(QLatin1String("isMovie")), QJsonValue(true));
        QVERIFY(MediaGroup::fromJson(g.toJson())->isMovie);
    }

    void ratingAcceptsAnyNumber()
    {
        QJsonObject json = minimalGroup().toJson();
        // This inserts an integer, not a double. The reader must accept it and hold 7.0, since
        // JSON has one number type and a whole rating may arrive without a decimal point.
        json.insert(QLatin1String("rating"), 7);
        auto g = MediaGroup::fromJson(json);
        QVERIFY(g.ok());
        QCOMPARE(*g->rating, 7.0);
        json.insert(QLatin1String("rating"), 7.25);
        g = MediaGroup::fromJson(json);
        QCOMPARE(*g->rating, 7.25);
        // 7.25 is exact in binary, so its text has no rounding digits.
        QVERIFY(g->toJsonString().contains(QLatin1String("\"rating\":7.25")));
    }

    // JSON has no way to write NaN. The text must still parse, and the record must come back
    // without a rating, so one bad number does not cost the whole record.
    void ratingThatJsonCannotHoldIsLeftOut()
    {
        MediaGroup g = minimalGroup();
        g.rating = std::numeric_limits<double>::quiet_NaN();
        const auto back = MediaGroup::fromJsonString(g.toJsonString());
        QVERIFY2(back.ok(), qPrintable(g.toJsonString()));
        QVERIFY(!back->rating);
    }

    // Each row spoils one key of a readable record. Optional fields are covered too: they may be
    // missing, but a value of the wrong type is an error and is not dropped silently.
    void unreadableRecords_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        // An undefined value marks a row whose key is to be removed, since a missing key has no
        // JSON value of its own.
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("id missing") << "id" << absent;
        QTest::newRow("name number") << "name" << QJsonValue(1);
        QTest::newRow("folderPath null") << "folderPath" << QJsonValue(QJsonValue::Null);
        QTest::newRow("serverKey missing") << "serverKey" << absent;
        QTest::newRow("serverKey number") << "serverKey" << QJsonValue(7);
        QTest::newRow("addedAt missing") << "addedAt" << absent;
        QTest::newRow("isMovie text") << "isMovie" << QJsonValue(QStringLiteral("true"));
        QTest::newRow("episodeCount real") << "episodeCount" << QJsonValue(2.5);
        // 1 shifted left by 40 is 1099511627776, far above the int limit of 2147483647. It must be
        // refused, not cut down to fit.
        QTest::newRow("episodeCount beyond int") << "episodeCount" << QJsonValue(qint64(1) << 40);
        QTest::newRow("year text") << "year" << QJsonValue(QStringLiteral("2008"));
        QTest::newRow("rating text") << "rating" << QJsonValue(QStringLiteral("8.1"));
        QTest::newRow("totalEpisodes bool") << "totalEpisodes" << QJsonValue(true);
        QTest::newRow("description number") << "description" << QJsonValue(3);
        QTest::newRow("preloadedEpisodes object") << "preloadedEpisodes" << QJsonValue(QJsonObject{});
        QTest::newRow("preloadedEpisodes of strings") << "preloadedEpisodes" << QJsonValue(QJsonArray{QStringLiteral("x")});
        // The first file is good and the second has only an id. One bad episode makes the whole
        // series unreadable, and the error still has to name preloadedEpisodes, not just the key
        // inside the file.
        QTest::newRow("preloadedEpisodes with a bad file")
            << "preloadedEpisodes"
            << QJsonValue(QJsonArray{minimalFile().toJson(), QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}}});
    }
    void unreadableRecords()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // The starting record is readable, so the changed key is the only possible cause of the
        // failure.
        QJsonObject json = minimalGroup().toJson();
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        const auto g = MediaGroup::fromJson(json);
        QVERIFY(!g.ok());
        QVERIFY2(g.error().contains(key), qPrintable(g.error()));
    }

    void copyWithChangesOnlyGivenFields()
    {
        MediaGroup g = minimalGroup();
        g.info = QStringLiteral("info");
        g.publisher = QStringLiteral("pub");
        g.totalEpisodes = 10;
        g.coverPath = QStringLiteral("c.jpg");
        // Designated initialisers must follow the order in which the argument type declares its
        // members, so reordering those members breaks this call. Members left out here mean that
        // the field is kept.
        const MediaGroup changed = g.copyWith({.name = QStringLiteral("New"),
                                               .genre = QStringList{QStringLiteral("Drama")},
                                               .episodeCount = 3,
                                               .preloadedEpisodes = QList<MediaFile>{minimalFile()},
                                               .year = 2020,
                                               .rating = 6.5});
        QCOMPARE(changed.name, QStringLiteral("New"));
        QCOMPARE(changed.genre, QStringList{QStringLiteral("Drama")});
        QCOMPARE(changed.episodeCount, std::optional<int>(3));
        QCOMPARE(changed.preloadedEpisodes->size(), 1);
        QCOMPARE(changed.year, std::optional<int>(2020));
        QCOMPARE(changed.rating, std::optional<double>(6.5));
        // Untouched and fixed fields keep their values.
        QCOMPARE(changed.coverPath, g.coverPath);
        QCOMPARE(changed.id, g.id);
        QCOMPARE(changed.folderPath, g.folderPath);
        QCOMPARE(changed.info, g.info);
        QCOMPARE(changed.publisher, g.publisher);
        QCOMPARE(changed.totalEpisodes, g.totalEpisodes);
        QCOMPARE(changed.addedAt, g.addedAt);
        // The copy is a separate record: the source still has its old name.
        QCOMPARE(g.name, QStringLiteral("Phim"));

        const MediaGroup cleared = g.copyWith({.genre = QStringList{}, .artist = QStringList{}});
        QVERIFY(cleared.genre.isEmpty());
    }

    // A preloaded list decides the count even when it is empty, so 0 files and an episodeCount of
    // 9 give 0. episodeCount is used only when there is no list, and with neither the answer is 0.
    void displayEpisodeCount_data()
    {
        QTest::addColumn<int>("preloaded"); // -1: none
        QTest::addColumn<int>("episodeCount"); // -1: none
        QTest::addColumn<int>("expected");
        QTest::newRow("preloaded wins") << 2 << 9 << 2;
        QTest::newRow("empty preloaded list") << 0 << 9 << 0;
        QTest::newRow("count only") << -1 << 9 << 9;
        QTest::newRow("neither") << -1 << -1 << 0;
    }
    void displayEpisodeCount()
    {
        QFETCH(int, preloaded);
        QFETCH(int, episodeCount);
        MediaGroup g = minimalGroup();
        // -1 leaves the field unset, while 0 sets a list without files; the two must not be
        // merged. For 2 the list holds two copies of the same file, as only its length matters.
        if (preloaded >= 0)
            g.preloadedEpisodes = QList<MediaFile>(preloaded, minimalFile());
        if (episodeCount >= 0)
            g.episodeCount = episodeCount;
        QTEST(g.displayEpisodeCount(), "expected");
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc include has to stay
// in this source because a Q_OBJECT class is defined in it.
QTEST_GUILESS_MAIN(MediaGroupTest)
#include "MediaGroupTest.moc"
