/*
 * Checks that PostMeta can be read from two JSON shapes: a flat object with server and link_path
 * at the top, and a document that keeps them under "fields", each wrapped in a stringValue. In
 * both shapes the path comes out normalised, and the rules for paths and string lists are also
 * tested directly through normalizePath() and stringList(). Input that fits neither shape fails
 * with a message quoting all of it, while a flat object with a field of the wrong type fails with
 * a message that contains the key.
 */
#include "RecordFixtures.h"

#include "core/models/PostMeta.h"

#include <QtTest>

using namespace RecordFixtures;

class PostMetaTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Several values arrive in a form other than the one stored: server 7 becomes the text "7",
    // the rating 7 becomes 7.0, the genre is a string that itself holds a JSON list, and the
    // artist 3 becomes "3".
    void flatForm()
    {
        const auto meta = PostMeta::fromJsonString(QStringLiteral(
            "{\"server\":7,\"link_path\":\"//Movies//A/\",\"title\":\"A\",\"cover\":\"c\",\"backdrop\":\"b\","
            "\"description\":\"d\",\"genre\":\"[\\\"Drama\\\",\\\"Crime\\\"]\",\"info\":\"i\",\"artist\":[\"X\",3],"
            "\"publisher\":\"p\",\"year\":2001,\"rating\":7,\"totalEpisodes\":12,\"sourceService\":\"tmdb\"}"));
        QVERIFY2(meta.ok(), qPrintable(meta.error()));
        QCOMPARE(meta->server, QStringLiteral("7"));
        QCOMPARE(meta->linkPath, QStringLiteral("/Movies/A"));
        QCOMPARE(meta->title, std::optional<QString>(QStringLiteral("A")));
        QCOMPARE(meta->cover, std::optional<QString>(QStringLiteral("c")));
        QCOMPARE(meta->backdrop, std::optional<QString>(QStringLiteral("b")));
        QCOMPARE(meta->description, std::optional<QString>(QStringLiteral("d")));
        QCOMPARE(meta->genre, (QStringList{QStringLiteral("Drama"), QStringLiteral("Crime")}));
        QCOMPARE(meta->info, std::optional<QString>(QStringLiteral("i")));
        QCOMPARE(meta->artist, (QStringList{QStringLiteral("X"), QStringLiteral("3")}));
        QCOMPARE(meta->publisher, std::optional<QString>(QStringLiteral("p")));
        QCOMPARE(meta->year, std::optional<int>(2001));
        QCOMPARE(meta->rating, std::optional<double>(7.0));
        QCOMPARE(meta->totalEpisodes, std::optional<int>(12));
    }

    // Only server and link_path are required. Everything else stays unset or empty without causing
    // an error.
    void minimalFlatForm()
    {
        const auto meta = PostMeta::fromJson(QJsonObject{{QStringLiteral("server"), QStringLiteral("s2")},
                                                         {QStringLiteral("link_path"), QStringLiteral("/A")}});
        QVERIFY2(meta.ok(), qPrintable(meta.error()));
        QCOMPARE(meta->server, QStringLiteral("s2"));
        QVERIFY(!meta->title && !meta->year && !meta->rating);
        QVERIFY(meta->genre.isEmpty() && meta->artist.isEmpty());
    }

    void pathNormalisation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // Runs of slashes shrink to one and a trailing slash goes: "//Movies//A/" becomes
        // "/Movies/A".
        QTest::newRow("runs and trailing slash") << "//Movies//A/" << "/Movies/A";
        QTest::newRow("long run at end") << "/A///" << "/A";
        // The root is nothing but a trailing slash, so it ends up as the empty string, the same
        // result as for an empty path.
        QTest::newRow("root") << "/" << "";
        QTest::newRow("already normal") << "/Movies/A B" << "/Movies/A B";
        // No leading slash is added, so a relative path stays relative.
        QTest::newRow("relative") << "Movies/A" << "Movies/A";
        QTest::newRow("empty") << "" << "";
    }
    void pathNormalisation()
    {
        QFETCH(QString, path);
        QTEST(PostMeta::normalizePath(path), "expected");
    }

    // Only a list, or a string whose content parses as a JSON list, gives any elements. Everything
    // else gives an empty list and never an error.
    void stringListRule_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("list") << QJsonValue(QJsonArray{QStringLiteral("a"), 1, QJsonValue::Null})
                              << QStringList{"a", "1", "null"};
        QTest::newRow("JSON text of a list") << QJsonValue(QStringLiteral("[\"Drama\",\"Crime\"]"))
                                             << QStringList{"Drama", "Crime"};
        QTest::newRow("plain word") << QJsonValue(QStringLiteral("Drama")) << QStringList{};
        QTest::newRow("JSON text of an object") << QJsonValue(QStringLiteral("{\"a\":1}")) << QStringList{};
        // The content is valid JSON here, but it is a single string and not a list, so it counts
        // for nothing, just like the bare word.
        QTest::newRow("JSON text of a string") << QJsonValue(QStringLiteral("\"Drama\"")) << QStringList{};
        QTest::newRow("empty string") << QJsonValue(QString()) << QStringList{};
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QStringList{};
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QStringList{};
        QTest::newRow("number") << QJsonValue(5) << QStringList{};
        QTest::newRow("object") << QJsonValue(QJsonObject{}) << QStringList{};
    }
    // Runs each value through stringList() alone and then through fromJson() for both keys. Genre
    // and artist share the lenient rule here, whereas MediaGroup refuses an artist that is a plain
    // string.
    void stringListRule()
    {
        QFETCH(QJsonValue, value);
        QTEST(PostMeta::stringList(value), "expected");
        QJsonObject json{{QStringLiteral("server"), QStringLiteral("s")}, {QStringLiteral("link_path"), QStringLiteral("/a")}};
        // An undefined value stands for a missing key, so neither key is added for that row.
        if (!value.isUndefined()) {
            json.insert(QLatin1String("genre"), value);
            json.insert(QLatin1String("artist"), value);
        }
        const auto meta = PostMeta::fromJson(json);
        QVERIFY2(meta.ok(), qPrintable(meta.error()));
        QTEST(meta->genre, "expected");
        QTEST(meta->artist, "expected");
    }

    // Only server and link_path are taken from a document. The title is there in the same wrapped
    // form and must still be left unset.
    void documentForm()
    {
        const auto meta = PostMeta::fromJsonString(QStringLiteral(
            "{\"name\":\"projects/p/databases/(default)/documents/posts/X\",\"fields\":{"
            "\"server\":{\"stringValue\":\"s3\"},\"link_path\":{\"stringValue\":\"/TV//Show/\"},"
            "\"title\":{\"stringValue\":\"ignored\"}}}"));
        QVERIFY2(meta.ok(), qPrintable(meta.error()));
        QCOMPARE(meta->server, QStringLiteral("s3"));
        QCOMPARE(meta->linkPath, QStringLiteral("/TV/Show"));
        QVERIFY(!meta->title);
        QVERIFY(meta->genre.isEmpty() && meta->artist.isEmpty());
    }

    // Each text lacks a usable server or link_path in both shapes.
    void neitherFormFailsWithItsMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty object") << "{}";
        QTest::newRow("server only") << "{\"server\":\"s\"}";
        QTest::newRow("link_path only") << "{\"link_path\":\"/a\"}";
        // A null server counts as missing, although its key is there.
        QTest::newRow("null server") << "{\"server\":null,\"link_path\":\"/a\"}";
        QTest::newRow("document without link_path") << "{\"fields\":{\"server\":{\"stringValue\":\"s\"}}}";
        // The document form accepts stringValue only, even though a flat server may be a number.
        QTest::newRow("document with integer value") << "{\"fields\":{\"server\":{\"integerValue\":\"1\"},\"link_path\":{\"stringValue\":\"/a\"}}}";
        QTest::newRow("fields not an object") << "{\"fields\":[1,2]}";
    }
    void neitherFormFailsWithItsMessage()
    {
        QFETCH(QString, text);
        const auto meta = PostMeta::fromJsonString(text);
        QVERIFY(!meta.ok());
        // The message quotes the parsed object, not the raw text, so keys appear sorted: the null
        // server row ends in {"link_path":"/a","server":null}.
        QCOMPARE(meta.error(), QStringLiteral("Cannot parse PostMeta from: ") + compact(parseObject(text)));
    }

    // Both required keys are present, so these are flat objects with one wrong type. A numeric
    // title is refused although a numeric server is converted, and even sourceService has its type
    // checked.
    void mistypedFlatFieldsFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("link_path number") << "link_path" << QJsonValue(3);
        QTest::newRow("title number") << "title" << QJsonValue(3);
        QTest::newRow("year text") << "year" << QJsonValue(QStringLiteral("2001"));
        QTest::newRow("rating text") << "rating" << QJsonValue(QStringLiteral("7"));
        QTest::newRow("totalEpisodes real") << "totalEpisodes" << QJsonValue(1.5);
        QTest::newRow("sourceService number") << "sourceService" << QJsonValue(1);
    }
    void mistypedFlatFieldsFail()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json{{QStringLiteral("server"), QStringLiteral("s")}, {QStringLiteral("link_path"), QStringLiteral("/a")}};
        // Replaces link_path in its own row and adds a new key in the others.
        json.insert(key, value);
        const auto meta = PostMeta::fromJson(json);
        QVERIFY(!meta.ok());
        QVERIFY2(meta.error().contains(key), qPrintable(meta.error()));
    }
};

// The test needs no window system, only the core application object this macro sets up.
QTEST_GUILESS_MAIN(PostMetaTest)
#include "PostMetaTest.moc"
