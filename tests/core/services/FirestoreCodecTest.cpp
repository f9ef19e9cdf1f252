// The typed values of the document database in both directions, the push body and its update mask,
// and reading a library out of a document with bad parts.

#include "core/services/FirebaseSyncService.h"
#include "core/services/FirestoreCodec.h"
#include "support/LibraryFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace LibraryFixtures;

namespace {

QJsonValue parse(const QString &text)
{
    return QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8()).array().first();
}

QString compact(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).chopped(1).mid(1);
}

} // namespace

class FirestoreCodecTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encoding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<bool>("fromParsedToo"); // parsed JSON cannot tell 8.0 from 8
        QTest::newRow("null") << "null" << "{\"nullValue\":null}" << true;
        QTest::newRow("boolean") << "true" << "{\"booleanValue\":true}" << true;
        QTest::newRow("integer") << "42" << "{\"integerValue\":\"42\"}" << true;
        QTest::newRow("large integer") << "90000000" << "{\"integerValue\":\"90000000\"}" << true;
        QTest::newRow("negative integer") << "-7" << "{\"integerValue\":\"-7\"}" << true;
        QTest::newRow("real") << "7.5" << "{\"doubleValue\":7.5}" << true;
        QTest::newRow("whole real") << "8.0" << "{\"doubleValue\":8}" << false;
        QTest::newRow("exponent") << "1e3" << "{\"doubleValue\":1000}" << false;
        QTest::newRow("string") << "\"a \\\"b\\\" \\u00e9\"" << "{\"stringValue\":\"a \\\"b\\\" é\"}" << true;
        QTest::newRow("empty list") << "[]" << "{\"arrayValue\":{\"values\":[]}}" << true;
        QTest::newRow("list") << "[1, \"x\"]" << "{\"arrayValue\":{\"values\":[{\"integerValue\":\"1\"},{\"stringValue\":\"x\"}]}}" << true;
        QTest::newRow("empty map") << "{ }" << "{\"mapValue\":{\"fields\":{}}}" << true;
        QTest::newRow("map") << "{\"a\": {\"b\": false}, \"c\": null}"
                             << "{\"mapValue\":{\"fields\":{\"a\":{\"mapValue\":{\"fields\":{\"b\":{\"booleanValue\":false}}}},\"c\":{\"nullValue\":null}}}}"
                             << true;
    }

    void encoding()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QFETCH(bool, fromParsedToo);
        QString text;
        QVERIFY(FirestoreCodec::appendTypedValue(text, value));
        QCOMPARE(compact(parse(text)), encoded);
        if (fromParsedToo)
            QCOMPARE(compact(FirestoreCodec::toFirestoreValue(parse(value))), encoded);
        QCOMPARE(compact(FirestoreCodec::fromFirestoreValue(parse(encoded))), compact(parse(value)));
    }

    void malformedTextIsRefused()
    {
        for (const char *bad : {"", "{", "[1,", "{\"a\" 1}", "tru", "\"open", "1 2", "{1: 2}"}) {
            QString out;
            QVERIFY2(!FirestoreCodec::appendTypedValue(out, QString::fromUtf8(bad)), bad);
        }
    }

    void decoding_data()
    {
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("integer text") << "{\"integerValue\":\"42\"}" << "42";
        QTest::newRow("integer number") << "{\"integerValue\":42}" << "42";
        QTest::newRow("integer that does not parse") << "{\"integerValue\":\"x\"}" << "null";
        QTest::newRow("integer with a fraction") << "{\"integerValue\":\"4.5\"}" << "null";
        QTest::newRow("timestamp") << "{\"timestampValue\":\"2024-05-01T10:00:00.123Z\"}" << "\"2024-05-01T10:00:00.123Z\"";
        QTest::newRow("array without values") << "{\"arrayValue\":{}}" << "[]";
        QTest::newRow("map without fields") << "{\"mapValue\":{}}" << "{}";
        QTest::newRow("unknown kind") << "{\"geoPointValue\":{\"latitude\":1}}" << "null";
        QTest::newRow("not a typed value") << "\"plain\"" << "\"plain\"";
        QTest::newRow("wrong-typed string stays wrong") << "{\"stringValue\":5}" << "5";
    }

    void decoding()
    {
        QFETCH(QString, encoded);
        QFETCH(QString, decoded);
        QCOMPARE(compact(FirestoreCodec::fromFirestoreValue(parse(encoded))), compact(parse(decoded)));
    }

    void recordsSurviveTheRoundTrip()
    {
        MediaGroup g = series(QStringLiteral("Round Trip"), 2);
        g.rating = 8.0;
        g.episodeCount = 2;
        MediaFile f = film(QStringLiteral("f.mkv"));
        f.duration = std::chrono::seconds(90);
        const QByteArray body = FirebaseSyncService::pushBody({f}, {g}, {});
        const QJsonObject fields = QJsonDocument::fromJson(body).object().value(QStringLiteral("fields")).toObject();
        QCOMPARE(fields.keys(), (QStringList{"files", "groups"}));
        const CloudLibrary library = FirebaseSyncService::libraryFromFields(fields);
        QCOMPARE(library.files.size(), 1);
        QCOMPARE(library.files.first().toJsonString(), f.toJsonString());
        QCOMPARE(library.groups.first().toJsonString(), g.toJsonString());
        // Integers travel as text, reals as numbers.
        const QJsonObject encodedFile = fields.value(QStringLiteral("files")).toObject().value(QStringLiteral("arrayValue"))
                                            .toObject().value(QStringLiteral("values")).toArray().first().toObject()
                                            .value(QStringLiteral("mapValue")).toObject().value(QStringLiteral("fields")).toObject();
        QCOMPARE(compact(encodedFile.value(QStringLiteral("duration"))), QStringLiteral("{\"integerValue\":\"90000000\"}"));
        const QJsonObject encodedGroup = fields.value(QStringLiteral("groups")).toObject().value(QStringLiteral("arrayValue"))
                                             .toObject().value(QStringLiteral("values")).toArray().first().toObject()
                                             .value(QStringLiteral("mapValue")).toObject().value(QStringLiteral("fields")).toObject();
        QVERIFY(encodedGroup.value(QStringLiteral("rating")).toObject().contains(QStringLiteral("doubleValue"))); // 8.0 stays a real
    }

    void anEmptyLibraryEmptiesTheCloudLists()
    {
        const QJsonObject body = QJsonDocument::fromJson(FirebaseSyncService::pushBody({}, {}, {})).object();
        QCOMPARE(compact(body), QStringLiteral("{\"fields\":{\"files\":{\"arrayValue\":{\"values\":[]}},\"groups\":{\"arrayValue\":{\"values\":[]}}}}"));
    }

    void theUpdateMaskNamesOnlyPresentHosts_data()
    {
        QTest::addColumn<bool>("fshare");
        QTest::addColumn<bool>("pikpak");
        QTest::addColumn<bool>("webdav");
        QTest::addColumn<QStringList>("mask");
        QTest::newRow("none") << false << false << false << QStringList{"groups", "files"};
        QTest::newRow("webdav only") << false << false << true
                                     << QStringList{"groups", "files", "webdavServerUrl", "webdavUsername", "webdavPassword"};
        QTest::newRow("all") << true << true << true
                             << QStringList{"groups", "files", "fshareEmail", "fsharePassword", "pikpakEmail", "pikpakPassword",
                                            "webdavServerUrl", "webdavUsername", "webdavPassword"};
    }

    void theUpdateMaskNamesOnlyPresentHosts()
    {
        QFETCH(bool, fshare);
        QFETCH(bool, pikpak);
        QFETCH(bool, webdav);
        QFETCH(QStringList, mask);
        PushCredentials c;
        if (fshare)
            c.fshare = EmailCredentials{QStringLiteral("f@x.vn"), QStringLiteral("fpw")};
        if (pikpak)
            c.pikpak = EmailCredentials{QStringLiteral("p@x.vn"), QStringLiteral("ppw")};
        if (webdav)
            c.webdav = WebDavCredentials{QStringLiteral("wpw"), QStringLiteral("http://nas:5005"), QStringLiteral("me")};
        QCOMPARE(FirebaseSyncService::updateMask(c), mask);
        QStringList sent = QJsonDocument::fromJson(FirebaseSyncService::pushBody({}, {}, c)).object().value(QStringLiteral("fields")).toObject().keys();
        QStringList expected = mask;
        sent.sort();
        expected.sort();
        QCOMPARE(sent, expected);
    }

    void badRecordsAreDroppedOneByOne()
    {
        const MediaFile good = film(QStringLiteral("good.mkv"));
        QJsonObject wrongType = FirestoreCodec::toFirestoreFields(film(QStringLiteral("bad.mkv")).toJson());
        wrongType.insert(QStringLiteral("size"), QJsonObject{{QStringLiteral("stringValue"), QStringLiteral("big")}});
        QJsonObject unparsableInteger = FirestoreCodec::toFirestoreFields(film(QStringLiteral("bad2.mkv")).toJson());
        unparsableInteger.insert(QStringLiteral("size"), QJsonObject{{QStringLiteral("integerValue"), QStringLiteral("12x")}});
        auto map = [](const QJsonObject &fields) {
            return QJsonObject{{QStringLiteral("mapValue"), QJsonObject{{QStringLiteral("fields"), fields}}}};
        };
        const QJsonArray files{map(wrongType), map(FirestoreCodec::toFirestoreFields(good.toJson())), map(unparsableInteger),
                               QJsonObject{{QStringLiteral("stringValue"), QStringLiteral("not a map")}}};
        QJsonObject groupWithPlainArtist = FirestoreCodec::toFirestoreFields(series(QStringLiteral("Bad")).toJson());
        groupWithPlainArtist.insert(QStringLiteral("artist"), QJsonObject{{QStringLiteral("stringValue"), QStringLiteral("x")}});
        const QJsonArray groups{map(groupWithPlainArtist), map(FirestoreCodec::toFirestoreFields(series(QStringLiteral("Good")).toJson()))};
        const QJsonObject fields{
            {QStringLiteral("files"), QJsonObject{{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), files}}}}},
            {QStringLiteral("groups"), QJsonObject{{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), groups}}}}}};
        const CloudLibrary library = FirebaseSyncService::libraryFromFields(fields);
        QCOMPARE(library.files.size(), 1);
        QCOMPARE(library.files.first().id, good.id);
        QCOMPARE(library.groups.size(), 1);
        QCOMPARE(library.groups.first().name, QStringLiteral("Good"));
        QVERIFY(FirebaseSyncService::libraryFromFields({}).files.isEmpty()); // a document without lists
    }

    void platformLabelNamesThisSystem()
    {
#if defined(Q_OS_WIN)
        QCOMPARE(FirebaseSyncService::platformLabel(), QStringLiteral("Windows"));
#elif defined(Q_OS_LINUX)
        QCOMPARE(FirebaseSyncService::platformLabel(), QStringLiteral("Linux"));
#endif
    }
};

QTEST_GUILESS_MAIN(FirestoreCodecTest)
#include "FirestoreCodecTest.moc"
