// The user's cloud documents as written and read: the push body and its update mask, reading a library
// and host accounts out of a document with bad parts, and the login-session documents.

#include "core/services/CloudDocumentCodec.h"
#include "core/services/FirestoreCodec.h"
#include "core/services/LoginSessions.h"
#include "support/LibraryFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace LibraryFixtures;

namespace {

// QJsonDocument takes only an object or an array as its root, so the value is wrapped in an array
// and the brackets are cut off again: ["x"] becomes "x". This lets any value be compared as text.
QString compact(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).chopped(1).mid(1);
}

// A string as Firestore's JSON form carries it, with its type as the key.
QJsonObject text(const QString &value)
{
    return QJsonObject{{QStringLiteral("stringValue"), value}};
}

} // namespace

// Tests the codec without a server or a session: bodies are built or written by hand, parsed, and
// compared with what went in. Firestore's JSON names the type of each value, so a record's list
// sits under arrayValue and values, and each record under mapValue and fields; the long chains of
// lookups below walk down these layers. Reading must tolerate whatever another device has stored,
// and writing must not destroy it.
class CloudDocumentCodecTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordsSurviveTheRoundTrip()
    {
        MediaGroup g = series(QStringLiteral("Round Trip"), 2);
        // A whole number on purpose: it would turn into an integer if the writer went by the value
        // and not by the field's type.
        g.rating = 8.0;
        g.episodeCount = 2;
        MediaFile f = film(QStringLiteral("f.mkv"));
        f.duration = std::chrono::seconds(90);
        const QByteArray body = CloudDocumentCodec::pushBody({f}, {g}, {});
        const QJsonObject fields = QJsonDocument::fromJson(body).object().value(QStringLiteral("fields")).toObject();
        // No host accounts were given, so the body has no fields for them.
        QCOMPARE(fields.keys(), (QStringList{"files", "groups"}));
        const CloudLibrary library = CloudDocumentCodec::libraryFromFields(fields);
        QCOMPARE(library.files.size(), 1);
        // Compared through their JSON text, which covers each field the record writes.
        QCOMPARE(library.files.first().toJsonString(), f.toJsonString());
        QCOMPARE(library.groups.first().toJsonString(), g.toJsonString());
        // Integers travel as text, reals as numbers.
        const QJsonObject encodedFile = fields.value(QStringLiteral("files")).toObject().value(QStringLiteral("arrayValue"))
                                            .toObject().value(QStringLiteral("values")).toArray().first().toObject()
                                            .value(QStringLiteral("mapValue")).toObject().value(QStringLiteral("fields")).toObject();
        // Durations are stored in microseconds: 90 seconds become 90000000, sent as a string so
        // that a 64-bit integer loses no digits.
        QCOMPARE(compact(encodedFile.value(QStringLiteral("duration"))), QStringLiteral("{\"integerValue\":\"90000000\"}"));
        const QJsonObject encodedGroup = fields.value(QStringLiteral("groups")).toObject().value(QStringLiteral("arrayValue"))
                                             .toObject().value(QStringLiteral("values")).toArray().first().toObject()
                                             .value(QStringLiteral("mapValue")).toObject().value(QStringLiteral("fields")).toObject();
        QVERIFY(encodedGroup.value(QStringLiteral("rating")).toObject().contains(QStringLiteral("doubleValue"))); // 8.0 stays a real
    }

    // Empty lists are still written out as empty arrays. Leaving them out would make a cleared
    // library look like a push that has nothing to say about its lists.
    void anEmptyLibraryEmptiesTheCloudLists()
    {
        const QJsonObject body = QJsonDocument::fromJson(CloudDocumentCodec::pushBody({}, {}, {})).object();
        QCOMPARE(compact(body), QStringLiteral("{\"fields\":{\"files\":{\"arrayValue\":{\"values\":[]}},\"groups\":{\"arrayValue\":{\"values\":[]}}}}"));
    }

    // The two lists are named in each mask, in a fixed order with groups first; a host adds its
    // fields only when its account is passed in.
    void theUpdateMaskNamesOnlyPresentHosts_data()
    {
        QTest::addColumn<bool>("fshare");
        QTest::addColumn<bool>("pikpak");
        QTest::addColumn<bool>("webdav");
        QTest::addColumn<QStringList>("mask");
        QTest::newRow("none") << false << false << false << QStringList{"groups", "files"};
        // The absent hosts must not appear: Firestore deletes a field that the mask names but the
        // body lacks, so naming them would wipe accounts saved in the cloud.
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
        CloudCredentials c;
        if (fshare)
            c.insert(SourceHost::fshare, EmailCredentials{QStringLiteral("f@x.vn"), QStringLiteral("fpw")}.values());
        if (pikpak)
            c.insert(SourceHost::pikpak, EmailCredentials{QStringLiteral("p@x.vn"), QStringLiteral("ppw")}.values());
        // The order of the values here is password, server address, user name, unlike the e-mail
        // hosts, which start with the address.
        if (webdav)
            c.insert(SourceHost::webdav,
                     WebDavCredentials{QStringLiteral("wpw"), QStringLiteral("http://nas:5005"), QStringLiteral("me")}.values());
        // Compared in order, as the mask is a list with a fixed sequence.
        QCOMPARE(CloudDocumentCodec::updateMask(c), mask);
        QStringList sent = QJsonDocument::fromJson(CloudDocumentCodec::pushBody({}, {}, c)).object().value(QStringLiteral("fields")).toObject().keys();
        QStringList expected = mask;
        // The mask and the body must name the same fields. Keys of a parsed object come out sorted
        // while the mask has its own order, so both are sorted before comparing.
        sent.sort();
        expected.sort();
        QCOMPARE(sent, expected);
    }

    // Covers three ways a file record can be unreadable: a field of the wrong type, an integer
    // whose text is not a number, and an entry that is no record at all. One bad record must cost
    // neither its neighbours nor the whole list.
    void badRecordsAreDroppedOneByOne()
    {
        const MediaFile good = film(QStringLiteral("good.mkv"));
        // Starts from a valid record and spoils a single field, so the record can only fail
        // because of that field.
        QJsonObject wrongType = FirestoreCodec::toFirestoreFields(film(QStringLiteral("bad.mkv")).toJson());
        wrongType.insert(QStringLiteral("size"), QJsonObject{{QStringLiteral("stringValue"), QStringLiteral("big")}});
        QJsonObject unparsableInteger = FirestoreCodec::toFirestoreFields(film(QStringLiteral("bad2.mkv")).toJson());
        // The type is right here and only the digits are wrong, so the check has to look at the
        // text as well.
        unparsableInteger.insert(QStringLiteral("size"), QJsonObject{{QStringLiteral("integerValue"), QStringLiteral("12x")}});
        auto map = [](const QJsonObject &fields) {
            return QJsonObject{{QStringLiteral("mapValue"), QJsonObject{{QStringLiteral("fields"), fields}}}};
        };
        // The good record stands at index 1 between bad ones at 0, 2 and 3, so reading has to
        // carry on after a failure.
        const QJsonArray files{map(wrongType), map(FirestoreCodec::toFirestoreFields(good.toJson())), map(unparsableInteger),
                               QJsonObject{{QStringLiteral("stringValue"), QStringLiteral("not a map")}}};
        QJsonObject groupWithPlainArtist = FirestoreCodec::toFirestoreFields(series(QStringLiteral("Bad")).toJson());
        // The artist field of this group is plain text, which makes the group unreadable.
        groupWithPlainArtist.insert(QStringLiteral("artist"), QJsonObject{{QStringLiteral("stringValue"), QStringLiteral("x")}});
        const QJsonArray groups{map(groupWithPlainArtist), map(FirestoreCodec::toFirestoreFields(series(QStringLiteral("Good")).toJson()))};
        const QJsonObject fields{
            {QStringLiteral("files"), QJsonObject{{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), files}}}}},
            {QStringLiteral("groups"), QJsonObject{{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), groups}}}}}};
        const CloudLibrary library = CloudDocumentCodec::libraryFromFields(fields);
        QCOMPARE(library.files.size(), 1);
        QCOMPARE(library.files.first().id, good.id);
        QCOMPARE(library.groups.size(), 1);
        QCOMPARE(library.groups.first().name, QStringLiteral("Good"));
        QVERIFY(CloudDocumentCodec::libraryFromFields({}).files.isEmpty()); // a document without lists

        // What could not be read is kept as it came, and a push writes it back unchanged after the
        // library's own records: another device's records are never erased by this one.
        QCOMPARE(library.unreadable.files, (QList<QJsonValue>{files.at(0), files.at(2), files.at(3)}));
        // Kept as raw values, not as half-parsed records, so that nothing in them is lost when
        // they are written back.
        QCOMPARE(library.unreadable.groups, QList<QJsonValue>{groups.at(0)});
        const MediaFile added = film(QStringLiteral("added.mkv"));
        const QJsonObject pushed = QJsonDocument::fromJson(CloudDocumentCodec::pushBody({good, added}, library.groups, {}, nullptr, library.unreadable))
                                       .object().value(QStringLiteral("fields")).toObject();
        auto valuesOf = [&pushed](const char *list) {
            return pushed.value(QLatin1String(list)).toObject().value(QStringLiteral("arrayValue")).toObject()
                .value(QStringLiteral("values")).toArray();
        };
        const QJsonArray pushedFiles = valuesOf("files");
        // Two records of the library and three kept ones make five; the kept ones follow at 2, 3
        // and 4 in the order they were read.
        QCOMPARE(pushedFiles.size(), 5);
        QCOMPARE(pushedFiles.at(2), files.at(0));
        QCOMPARE(pushedFiles.at(3), files.at(2));
        QCOMPARE(pushedFiles.at(4), files.at(3));
        // One readable group is written first, so the kept one lands at index 1.
        QCOMPARE(valuesOf("groups").at(1), groups.at(0));
        // Reading the pushed document again gives the same kept records, neither lost nor doubled,
        // so repeated pushes do not let them pile up.
        const CloudLibrary again = CloudDocumentCodec::libraryFromFields(pushed);
        QCOMPARE(again.files.size(), 2);
        QCOMPARE(again.unreadable, library.unreadable);
        // The kept records also have a JSON form of their own that must restore them exactly; text
        // that is not JSON gives an empty set instead of an error.
        QCOMPARE(UnreadableRecords::fromJson(library.unreadable.toJson()), library.unreadable);
        QVERIFY(UnreadableRecords::fromJson("not json").isEmpty());
    }

    // Checked on Windows and Linux only; on other systems the test has nothing to compare and
    // passes.
    void platformLabelNamesThisSystem()
    {
#if defined(Q_OS_WIN)
        QCOMPARE(LoginSessions::platformLabel(), QStringLiteral("Windows"));
#elif defined(Q_OS_LINUX)
        QCOMPARE(LoginSessions::platformLabel(), QStringLiteral("Linux"));
#endif
    }

    void escapedTextSurvivesThePush()
    {
        MediaFile good = film(QStringLiteral("good.mkv"));
        // A name with a lone quote and backslash is escaped by the record's JSON form, so the body
        // stays readable and the name comes back as it was.
        good.name = QStringLiteral("a \"b\" \\ c");
        // Counts the records the writer had to leave out. Zero shows that the quote and the
        // backslash did not cost the record its place.
        SkippedRecords skipped;
        const QByteArray body = CloudDocumentCodec::pushBody({good}, {}, {}, &skipped);
        QCOMPARE(skipped.count, 0);
        const QJsonObject fields = QJsonDocument::fromJson(body).object().value(QStringLiteral("fields")).toObject();
        const CloudLibrary library = CloudDocumentCodec::libraryFromFields(fields);
        QCOMPARE(library.files.size(), 1);
        QCOMPARE(library.files.first().name, good.name);
    }

    // An account counts only if each of its fields is present, is text and, as the password row
    // shows, is not empty. A partial account is treated as no account, so callers never get one
    // with a missing part.
    void hostAccountsAreReadOnlyWhenComplete_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<bool>("fshare");
        QTest::addColumn<bool>("pikpak");
        QTest::addColumn<bool>("webdav");
        const QJsonObject fshare{{QStringLiteral("fshareEmail"), text(QStringLiteral("f@x.vn"))},
                                 {QStringLiteral("fsharePassword"), text(QStringLiteral("fpw"))}};
        QTest::newRow("none") << QJsonObject{} << false << false << false;
        QTest::newRow("fshare complete") << fshare << true << false << false;
        // Each bad row changes one field of the complete account above, so that field alone
        // decides the result.
        QJsonObject emptyPassword = fshare;
        emptyPassword.insert(QStringLiteral("fsharePassword"), text(QString()));
        QTest::newRow("an empty password") << emptyPassword << false << false << false;
        QJsonObject numberPassword = fshare;
        // 1234 would make a readable password, but the type is integerValue, and the codec does
        // not convert it to text.
        numberPassword.insert(QStringLiteral("fsharePassword"), QJsonObject{{QStringLiteral("integerValue"), QStringLiteral("1234")}});
        QTest::newRow("a password that is not text") << numberPassword << false << false << false;
        QTest::newRow("pikpak without password")
            << QJsonObject{{QStringLiteral("pikpakEmail"), text(QStringLiteral("p@x.vn"))}} << false << false << false;
        QTest::newRow("webdav complete")
            << QJsonObject{{QStringLiteral("webdavServerUrl"), text(QStringLiteral("http://nas:5005"))},
                           {QStringLiteral("webdavUsername"), text(QStringLiteral("me"))},
                           {QStringLiteral("webdavPassword"), text(QStringLiteral("wpw"))}}
            << false << false << true;
        QTest::newRow("webdav without user")
            << QJsonObject{{QStringLiteral("webdavServerUrl"), text(QStringLiteral("http://nas:5005"))},
                           {QStringLiteral("webdavPassword"), text(QStringLiteral("wpw"))}}
            << false << false << false;
    }

    void hostAccountsAreReadOnlyWhenComplete()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(bool, fshare);
        QFETCH(bool, pikpak);
        QFETCH(bool, webdav);
        // The result has an entry only for complete hosts, so contains() is the whole test for
        // presence.
        const CloudCredentials found = CloudDocumentCodec::credentialsFromFields(fields);
        QCOMPARE(found.contains(SourceHost::fshare), fshare);
        QCOMPARE(found.contains(SourceHost::pikpak), pikpak);
        QCOMPARE(found.contains(SourceHost::webdav), webdav);
        // The stored list has a fixed order, e-mail first and password second.
        if (fshare)
            QCOMPARE(found.value(SourceHost::fshare), (QStringList{"f@x.vn", "fpw"}));
        // Compared through fromValues, which also checks that the list has the order the WebDAV
        // type expects.
        if (webdav)
            QCOMPARE(WebDavCredentials::fromValues(found.value(SourceHost::webdav)),
                     (WebDavCredentials{QStringLiteral("wpw"), QStringLiteral("http://nas:5005"), QStringLiteral("me")}));
    }

    void hostAccountsSurviveTheRoundTrip()
    {
        CloudCredentials written;
        // The quotes in this password check that credentials are escaped in the body as well.
        written.insert(SourceHost::pikpak, EmailCredentials{QStringLiteral("p@x.vn"), QStringLiteral("p \"w\"")}.values());
        written.insert(SourceHost::webdav,
                       WebDavCredentials{QStringLiteral("wpw"), QStringLiteral("http://nas:5005/dav"), QStringLiteral("me")}.values());
        const QJsonObject fields = QJsonDocument::fromJson(CloudDocumentCodec::pushBody({}, {}, written))
                                       .object().value(QStringLiteral("fields")).toObject();
        const CloudCredentials read = CloudDocumentCodec::credentialsFromFields(fields);
        // The host that was not written must be absent, not present with empty values.
        QVERIFY(!read.contains(SourceHost::fshare));
        QCOMPARE(read.value(SourceHost::pikpak), written.value(SourceHost::pikpak));
        QCOMPARE(read.value(SourceHost::webdav), written.value(SourceHost::webdav));
    }

    // First checks the exact text of one session document, then puts that document into a listing
    // to check that reading restores it and sorts by time.
    void sessionDocumentsAreWrittenAndListedNewestFirst()
    {
        // The 123 milliseconds and the UTC zone must both survive; they appear as .123Z in the
        // text below.
        const QDateTime when(QDate(2024, 5, 1), QTime(10, 0, 0, 123), Qt::UTC);
        const QJsonObject written = QJsonDocument::fromJson(
            CloudDocumentCodec::loginSessionBody(QStringLiteral("App"), QStringLiteral("Linux"), when)).object();
        QCOMPARE(compact(written.value(QStringLiteral("fields"))),
                 QStringLiteral("{\"appLabel\":{\"stringValue\":\"App\"},\"platformLabel\":{\"stringValue\":\"Linux\"},"
                                "\"updatedAt\":{\"timestampValue\":\"2024-05-01T10:00:00.123Z\"}}"));

        // The device id is not a field of the document: it is the last part of the document's
        // name, so the path before it is filled with placeholders.
        auto document = [](const QString &id, const QJsonObject &fields) {
            return QJsonObject{{QStringLiteral("name"), QStringLiteral("projects/p/databases/d/documents/users/u/apps/ciravo/sessions/") + id},
                               {QStringLiteral("fields"), fields}};
        };
        // Listed as old, timeless, new, so neither the given order nor its reverse matches the
        // expected new, old, timeless.
        const QJsonObject listing{{QStringLiteral("documents"),
                                   QJsonArray{document(QStringLiteral("old"), {{QStringLiteral("updatedAt"),
                                                                                QJsonObject{{QStringLiteral("timestampValue"), QStringLiteral("2023-01-01T00:00:00.000Z")}}}}),
                                              document(QStringLiteral("timeless"), {{QStringLiteral("appLabel"), text(QStringLiteral("Phone"))}}),
                                              document(QStringLiteral("new"), written.value(QStringLiteral("fields")).toObject())}}};
        const QList<LoginSessionRecord> sessions = CloudDocumentCodec::loginSessionsFromListing(listing);
        // The document without a time is kept in the list and not dropped as a bad record.
        QCOMPARE(sessions.size(), 3);
        QCOMPARE(sessions.at(0).deviceId, QStringLiteral("new"));
        QCOMPARE(sessions.at(0).updatedAt, when);
        QCOMPARE(sessions.at(0).platformLabel, QStringLiteral("Linux"));
        QCOMPARE(sessions.at(1).deviceId, QStringLiteral("old"));
        QCOMPARE(sessions.at(2).deviceId, QStringLiteral("timeless"));
        // A missing time reads as the start of 1970, which is also what puts this session last in
        // a newest-first order.
        QCOMPARE(sessions.at(2).updatedAt, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
        QCOMPARE(sessions.at(2).appLabel, QStringLiteral("Phone"));
    }
};

QTEST_GUILESS_MAIN(CloudDocumentCodecTest)
#include "CloudDocumentCodecTest.moc"
