// The cloud library sync against the development back end: obtaining an identity token from each
// kind of session, push with its update mask, pull into suggested host accounts, login sessions.

#include "core/net/ApiClient.h"
#include "core/services/AuthService.h"
#include "core/services/CloudDocumentCodec.h"
#include "core/services/CloudIdentity.h"
#include "core/services/FirebaseSyncService.h"
#include "core/services/FirestoreCodec.h"
#include "core/services/LoginSessions.h"
#include "core/storage/TokenStorage.h"
#include "support/CloudDocuments.h"
#include "support/DevServer.h"
#include "support/LibraryFixtures.h"
#include "support/TestSupport.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QJsonArray>
#include <QTest>

using namespace LibraryFixtures;
using TestAwait::await;

namespace {
const QString kEmail = QStringLiteral("sync@ciravo.test");
const QString kPassword = QStringLiteral("sync-pass-7391");

QStringList maskOf(const QJsonObject &request)
{
    const QJsonValue mask = request.value(QStringLiteral("query")).toObject().value(QStringLiteral("updateMask.fieldPaths"));
    QStringList fields;
    if (mask.isString())
        fields.append(mask.toString());
    for (const QJsonValue &v : mask.toArray())
        fields.append(v.toString());
    return fields;
}

QJsonObject typedList(const QJsonArray &values)
{
    return QJsonObject{{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), values}}}};
}

QJsonObject typedRecord(const QByteArray &json)
{
    return QJsonObject{{QStringLiteral("mapValue"),
                        QJsonObject{{QStringLiteral("fields"),
                                     FirestoreCodec::toFirestoreFields(QJsonDocument::fromJson(json).object())}}}};
}

// The records as the library keeps them: each through its stored text and back.
template <typename Record>
QList<Record> throughStoredText(const QList<Record> &records)
{
    QList<Record> stored;
    for (const Record &record : records)
        stored.append(*Record::fromJsonString(record.toJsonString()));
    return stored;
}
} // namespace

class FirebaseSyncServiceTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<TestContainer> m_container;
    std::unique_ptr<LogCapture> m_log;
    QString m_uid;

    FirebaseSyncService *sync() { return (*m_container)->firebaseSync(); }
    TokenStorage *tokens() { return (*m_container)->tokenStorage(); }
    CloudDocuments docs() { return CloudDocuments::signIn(m_server, kEmail, kPassword); }
    void signIn() { await((*m_container)->authService()->loginWithFirebase(kEmail, kPassword)); }
    QJsonArray requests(const QString &prefix)
    {
        QJsonArray found;
        for (const QJsonValue &r : m_server.requests(prefix))
            found.append(r);
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_uid = m_server.addIdentityUser(kEmail, kPassword, QStringLiteral("Sync User"));
        QVERIFY(!m_uid.isEmpty());
    }

    void init()
    {
        m_log = std::make_unique<LogCapture>();
        m_container = std::make_unique<TestContainer>(m_server.settings());
        docs().remove(docs().appDocument());
        m_server.clearRequests();
        m_server.clearFaults();
    }

    void cleanup()
    {
        m_container.reset();
        QVERIFY2(!m_log->contains(kPassword), "a password reached the log");
        m_log.reset();
    }

    void withoutASessionNothingIsSent()
    {
        QCOMPARE(await(sync()->isLoggedIn()), false);
        QCOMPARE(await(sync()->push({film(QStringLiteral("a.mkv"))}, {})).status, PushResult::Status::notSignedIn);
        QVERIFY(!await(sync()->pull()));
        QVERIFY(await(sync()->fetchLoginSessions()).isEmpty());
        QVERIFY(!sync()->cachedUid());
        QCOMPARE(requests(QStringLiteral("/firestore")).size(), 0);
        QCOMPARE(requests(QStringLiteral("/securetoken")).size(), 0);
    }

    // An identity token kept as the session (no refresh token) is cached no longer than it lives:
    // once it has expired, the session that replaced it is used at once, not 55 minutes later.
    void aCachedIdentityTokenEndsWithTheToken()
    {
        m_server.setTokenLifetime(QStringLiteral("id"), 62); // cached for about two seconds
        const CloudDocuments first = docs();
        m_server.setTokenLifetime(QStringLiteral("id"), 3600);
        await(tokens()->saveToken(first.idToken()));
        QCOMPARE(await(sync()->push({film(QStringLiteral("a.mkv"))}, {})).status, PushResult::Status::written);

        const CloudDocuments second = docs();
        await(tokens()->saveToken(second.idToken()));
        m_server.expireToken(first.idToken());
        QTest::qWait(2500);
        const PushResult pushed = await(sync()->push({film(QStringLiteral("b.mkv"))}, {}));
        QVERIFY2(pushed.status == PushResult::Status::written, qPrintable(pushed.error));
        QCOMPARE(CloudDocumentCodec::libraryFromFields(second.fields(second.appDocument())).files.first().name,
                 QStringLiteral("b.mkv"));
    }

    // The service stops taking the cached identity token long before the cache would let it go:
    // the token is dropped at its first 401 and the push goes through with a fresh one.
    void aRefusedIdentityTokenIsDroppedAtOnce()
    {
        signIn();
        QCOMPARE(await(sync()->push({film(QStringLiteral("a.mkv"))}, {})).status, PushResult::Status::written);
        const std::optional<QString> stale = sync()->identity()->idToken();
        QVERIFY(stale);
        m_server.expireToken(*stale);

        const PushResult pushed = await(sync()->push({film(QStringLiteral("b.mkv"))}, {}));
        QVERIFY2(pushed.status == PushResult::Status::written, qPrintable(pushed.error));
        QVERIFY(sync()->identity()->idToken() != stale);
        const auto pulled = await(sync()->pull());
        QVERIFY(pulled);
        QCOMPARE(pulled->files.first().name, QStringLiteral("b.mkv"));
    }

    void aRefreshTokenGivesACachedIdentityToken()
    {
        signIn();
        m_server.clearRequests();
        QVERIFY(await(sync()->ensureSignedIn()));
        QCOMPARE(sync()->cachedUid(), m_uid);
        QCOMPARE(requests(QStringLiteral("/securetoken")).size(), 1);
        QVERIFY(await(sync()->ensureSignedIn())); // from the cache
        QCOMPARE(requests(QStringLiteral("/securetoken")).size(), 1);

        sync()->signOut();
        QVERIFY(!sync()->cachedUid());
        QVERIFY(await(sync()->ensureSignedIn()));
        QCOMPARE(requests(QStringLiteral("/securetoken")).size(), 2);
    }

    void aStoredIdentityTokenIsUsedAsItIs()
    {
        await(tokens()->saveToken(docs().idToken()));
        QVERIFY(await(sync()->ensureSignedIn()));
        QCOMPARE(sync()->cachedUid(), m_uid);
        QCOMPARE(requests(QStringLiteral("/securetoken")).size(), 0);
        QCOMPARE(requests(QStringLiteral("/backend/auth/firebase-token")).size(), 0);
    }

    void aBackEndTokenIsTradedAndARefreshTokenKept()
    {
        const QString email = QStringLiteral("otp-sync@ciravo.test");
        m_server.addBackendAccount(email);
        ApiClient *api = (*m_container)->apiClient();
        await(api->checkEmail(email));
        const QString sessionToken = await(api->verifyOtp(email, m_server.lastOtp(email), QStringLiteral("device-1")));
        await(tokens()->saveToken(sessionToken));

        QVERIFY(await(sync()->ensureSignedIn()));
        QVERIFY(sync()->cachedUid());
        QCOMPARE(requests(QStringLiteral("/backend/auth/firebase-token")).size(), 1);
        QCOMPARE(await(tokens()->getToken()), sessionToken); // the session token stays the back end's
        QVERIFY(await(tokens()->getRefreshToken()));
        QVERIFY(!m_log->contains(sessionToken));
    }

    void aRefusedRefreshTokenFallsBackToTheSessionToken()
    {
        signIn();
        m_server.expireToken(*await(tokens()->getRefreshToken()));
        m_server.clearRequests();
        QVERIFY(await(sync()->ensureSignedIn()));
        QCOMPARE(requests(QStringLiteral("/securetoken")).size(), 1); // asked, and refused
        QCOMPARE(sync()->cachedUid(), m_uid); // from the stored identity token
        QCOMPARE(requests(QStringLiteral("/backend/auth/firebase-token")).size(), 0);
    }

    void pushNamesOnlyTheHostsThisDeviceHas()
    {
        signIn();
        // Another device wrote its PikPak account earlier.
        docs().patch(docs().appDocument(), {{QStringLiteral("pikpakEmail"), stringValue(QStringLiteral("p@x.vn"))},
                                            {QStringLiteral("pikpakPassword"), stringValue(QStringLiteral("pikpak-pw"))}});
        await(tokens()->saveWebDavCredentials(QStringLiteral("http://nas.local:5005"), QStringLiteral("me"), QStringLiteral("dav-pw-1")));
        m_server.clearRequests();

        const PushResult result = await(sync()->push({film(QStringLiteral("a.mkv"))}, {series(QStringLiteral("Show"))}));
        QCOMPARE(result.status, PushResult::Status::written);
        const QJsonArray patches = requests(QStringLiteral("/firestore"));
        QCOMPARE(patches.size(), 1);
        QCOMPARE(maskOf(patches.first().toObject()),
                 (QStringList{"groups", "files", "webdavServerUrl", "webdavUsername", "webdavPassword"}));

        const QJsonObject fields = docs().fields(docs().appDocument());
        QCOMPARE(fields.value(QStringLiteral("pikpakPassword")).toObject().value(QStringLiteral("stringValue")).toString(),
                 QStringLiteral("pikpak-pw")); // left as it was
        QCOMPARE(fields.value(QStringLiteral("webdavUsername")).toObject().value(QStringLiteral("stringValue")).toString(),
                 QStringLiteral("me"));
        QVERIFY(!fields.contains(QStringLiteral("fshareEmail")));
        const CloudLibrary back = CloudDocumentCodec::libraryFromFields(fields);
        QCOMPARE(back.files.size(), 1);
        QCOMPARE(back.groups.first().preloadedEpisodes->size(), 3);
        QVERIFY(!m_log->contains(QStringLiteral("dav-pw-1")));

        // An empty library empties the lists.
        QCOMPARE(await(sync()->push({}, {})).status, PushResult::Status::written);
        const CloudLibrary empty = CloudDocumentCodec::libraryFromFields(docs().fields(docs().appDocument()));
        QVERIFY(empty.files.isEmpty() && empty.groups.isEmpty());
    }

    // Another device runs a newer version: its records carry fields, formats and categories this
    // one does not know. After a pull and this device's next push, the document holds them as they
    // came, down to the kind of each typed value.
    void aPullAndThePushKeepWhatThisVersionDoesNotKnow()
    {
        signIn();
        const QByteArray newerFilm =
            "{\"id\":\"f1\",\"name\":\"Film.webm\",\"path\":\"/v/Film.webm\",\"size\":1234,\"format\":\"webm\","
            "\"category\":\"documentary\",\"addedAt\":\"2024-05-01T20:15:03.250\",\"hdrProfile\":\"dolby-vision\","
            "\"watchedBy\":[{\"device\":\"dev-a\",\"seconds\":12.5,\"done\":false}]}";
        const QByteArray newerSeries =
            "{\"id\":\"g1\",\"name\":\"Show\",\"folderPath\":\"/v/Show\",\"serverKey\":\"\",\"addedAt\":"
            "\"2024-05-01T20:15:03.250\",\"rating\":7.25,\"watchedBy\":{\"dev-a\":3},\"preloadedEpisodes\":[{\"id\":\"e1\","
            "\"name\":\"E1.mkv\",\"path\":\"/v/Show/E1.mkv\",\"size\":5,\"format\":\"av1\",\"category\":\"short\","
            "\"addedAt\":\"2024-05-01T20:15:03.250\",\"hdrProfile\":\"hdr10\"}]}";
        const QJsonObject cloudFiles = typedList({typedRecord(newerFilm)});
        const QJsonObject cloudGroups = typedList({typedRecord(newerSeries)});
        docs().patch(docs().appDocument(), {{QStringLiteral("files"), cloudFiles}, {QStringLiteral("groups"), cloudGroups}});

        const auto pulled = await(sync()->pull());
        QVERIFY(pulled);
        QCOMPARE(pulled->files.size(), 1);
        QCOMPARE(pulled->files.first().format, FileFormat::mp4); // shown as the default meanwhile
        QCOMPARE(pulled->files.first().category, FileCategory::movie);
        const PushResult pushed = await(sync()->push(throughStoredText(pulled->files), throughStoredText(pulled->groups),
                                                     pulled->unreadable));
        QVERIFY2(pushed.status == PushResult::Status::written, qPrintable(pushed.error));

        const QJsonObject fields = docs().fields(docs().appDocument());
        QCOMPARE(fields.value(QStringLiteral("files")).toObject(), cloudFiles);
        QCOMPARE(fields.value(QStringLiteral("groups")).toObject(), cloudGroups);
    }

    // A list in a shape this version does not expect is neither read nor replaced, and the log says
    // which and what it is; the other list is written as usual.
    void aListOfAnotherShapeIsLeftAsItIs()
    {
        signIn();
        const QJsonObject mapOfFiles{{QStringLiteral("mapValue"),
                                      QJsonObject{{QStringLiteral("fields"),
                                                   QJsonObject{{QStringLiteral("f1"), typedRecord(film(QStringLiteral("a.mkv")).toJsonString().toUtf8())}}}}}};
        docs().patch(docs().appDocument(), {{QStringLiteral("files"), mapOfFiles}});

        const auto pulled = await(sync()->pull());
        QVERIFY(pulled);
        QVERIFY(pulled->files.isEmpty());
        QVERIFY(m_log->contains(QStringLiteral("\"files\" is a mapValue")));
        m_server.clearRequests();
        const PushResult pushed = await(sync()->push({film(QStringLiteral("b.mkv"))}, {series(QStringLiteral("Show"))},
                                                     pulled->unreadable));
        QVERIFY2(pushed.status == PushResult::Status::written, qPrintable(pushed.error));
        QCOMPARE(maskOf(requests(QStringLiteral("/firestore")).first().toObject()), QStringList{QStringLiteral("groups")});

        const QJsonObject fields = docs().fields(docs().appDocument());
        QCOMPARE(fields.value(QStringLiteral("files")).toObject(), mapOfFiles);
        QCOMPARE(CloudDocumentCodec::libraryFromFields(fields).groups.size(), 1);
        // What the pull found survives a restart with the rest of what is kept.
        QCOMPARE(UnreadableRecords::fromJson(pulled->unreadable.toJson()), pulled->unreadable);
    }

    void pullTurnsCloudAccountsIntoSuggestionsOnly()
    {
        signIn();
        await(tokens()->saveFshareCredentials(QStringLiteral("mine@x.vn"), QStringLiteral("my-own-pw")));
        await(tokens()->saveSuggestedWebDavCredentials(QStringLiteral("http://old"), QStringLiteral("old"), QStringLiteral("old-pw")));
        docs().patch(docs().appDocument(),
                     {{QStringLiteral("fshareEmail"), stringValue(QStringLiteral("cloud@x.vn"))},
                      {QStringLiteral("fsharePassword"), stringValue(QStringLiteral("cloud-fs-pw"))},
                      {QStringLiteral("pikpakEmail"), stringValue(QStringLiteral("p@x.vn"))},
                      {QStringLiteral("pikpakPassword"), stringValue(QString())},
                      {QStringLiteral("files"), QJsonObject{{QStringLiteral("arrayValue"), QJsonObject{}}}}});
        const auto pulled = await(sync()->pull());
        QVERIFY(pulled);
        QVERIFY(pulled->files.isEmpty());
        QCOMPARE(await(tokens()->getSuggestedFshareCredentials()),
                 (EmailCredentials{QStringLiteral("cloud@x.vn"), QStringLiteral("cloud-fs-pw")}));
        QCOMPARE(await(tokens()->getSuggestedPikPakCredentials()), std::nullopt); // "" password clears it
        QCOMPARE(await(tokens()->getSuggestedWebDavCredentials()), std::nullopt); // no fields clear it
        QCOMPARE(await(tokens()->getFshareCredentials()),
                 (EmailCredentials{QStringLiteral("mine@x.vn"), QStringLiteral("my-own-pw")})); // never replaced
        QVERIFY(!m_log->contains(QStringLiteral("cloud-fs-pw")));
    }

    void aNewAccountHasNoDocumentAndKeepsItsSuggestions()
    {
        signIn();
        await(tokens()->saveSuggestedFshareCredentials(QStringLiteral("s@x.vn"), QStringLiteral("sugg-pw")));
        m_server.clearRequests();
        QVERIFY(!await(sync()->pull()));
        QCOMPARE(requests(QStringLiteral("/firestore")).size(), 1); // asked once, nothing written
        QVERIFY(await(tokens()->getSuggestedFshareCredentials()));
    }

    void aFailedPushIsReportedWithItsCause()
    {
        signIn();
        m_server.addFault({{QStringLiteral("path"), QStringLiteral("/firestore")}, {QStringLiteral("method"), QStringLiteral("PATCH")},
                           {QStringLiteral("status"), 503}});
        const PushResult result = await(sync()->push({film(QStringLiteral("a.mkv"))}, {}));
        QCOMPARE(result.status, PushResult::Status::failed);
        QVERIFY(result.error.startsWith(QStringLiteral("503")));
        m_server.addFault({{QStringLiteral("path"), QStringLiteral("/firestore")}, {QStringLiteral("status"), 500}});
        QVERIFY(!await(sync()->pull()));
    }

    // A service may quote what it refused: the host accounts a push carried and the user info of
    // a WebDAV address never reach the log or the library's notice; neither does a pulled address.
    void hostAccountsNeverReachTheLogThroughAFailedPushOrAPull()
    {
        signIn();
        const QString address = QStringLiteral("http://me:url-pw-71@nas.local:5005/dav?t=tok-71");
        await(tokens()->saveWebDavCredentials(address, QStringLiteral("me"), QStringLiteral("dav-pw-71")));
        const QString quoted = QStringLiteral("Invalid value dav-pw-71 for %1").arg(address);
        m_server.addFault({{QStringLiteral("path"), QStringLiteral("/firestore")}, {QStringLiteral("method"), QStringLiteral("PATCH")},
                           {QStringLiteral("status"), 400}, {QStringLiteral("times"), 1},
                           {QStringLiteral("body"), QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), quoted}}}}}});
        const PushResult result = await(sync()->push({film(QStringLiteral("a.mkv"))}, {}));
        QCOMPARE(result.status, PushResult::Status::failed);
        QVERIFY2(result.error.startsWith(QStringLiteral("400: Invalid value")), qPrintable(result.error));
        QVERIFY(m_log->contains(QStringLiteral("Push failed 400")));

        docs().patch(docs().appDocument(), {{QStringLiteral("webdavServerUrl"), stringValue(QStringLiteral("http://you:url-pw-72@nas.example/x?t=tok-72"))},
                                            {QStringLiteral("webdavUsername"), stringValue(QStringLiteral("you"))},
                                            {QStringLiteral("webdavPassword"), stringValue(QStringLiteral("dav-pw-72"))}});
        QVERIFY(await(sync()->pull()));
        QVERIFY(m_log->contains(QStringLiteral("credentials from cloud: http://nas.example")));
        for (const char *secret : {"url-pw-71", "tok-71", "dav-pw-71", "url-pw-72", "tok-72", "dav-pw-72"}) {
            QVERIFY2(!m_log->contains(QString::fromLatin1(secret)), secret);
            QVERIFY2(!result.error.contains(QString::fromLatin1(secret)), secret);
        }
    }

    void sessionsListTheNewestFive()
    {
        signIn();
        const QString deviceId = QStringLiteral("0123456789abcdef");
        await(sync()->recordLoginSession(deviceId));
        const QJsonObject mine = docs().fields(docs().appDocument() + QStringLiteral("/sessions/") + deviceId);
        QCOMPARE(mine.value(QStringLiteral("appLabel")).toObject().value(QStringLiteral("stringValue")).toString(),
                 QStringLiteral("Ciravo Desktop"));
        QCOMPARE(mine.value(QStringLiteral("platformLabel")).toObject().value(QStringLiteral("stringValue")).toString(),
                 LoginSessions::platformLabel());
        QVERIFY(mine.value(QStringLiteral("updatedAt")).toObject().contains(QStringLiteral("timestampValue")));

        // Six older sessions of other devices, one of them without a time.
        for (int i = 1; i <= 6; ++i) {
            QJsonObject fields{{QStringLiteral("appLabel"), stringValue(QStringLiteral("Phone"))},
                               {QStringLiteral("platformLabel"), stringValue(QStringLiteral("Android"))}};
            if (i != 3)
                fields.insert(QStringLiteral("updatedAt"),
                              QJsonObject{{QStringLiteral("timestampValue"), QStringLiteral("2024-01-0%1T10:00:00.000Z").arg(i)}});
            docs().patch(docs().appDocument() + QStringLiteral("/sessions/device-") + QString::number(i), fields);
        }
        const QList<LoginSessionRecord> sessions = await(sync()->fetchLoginSessions());
        QStringList ids;
        for (const LoginSessionRecord &s : sessions)
            ids.append(s.deviceId);
        QCOMPARE(ids, (QStringList{deviceId, "device-6", "device-5", "device-4", "device-2"}));
        QCOMPARE(sessions.at(1).platformLabel, QStringLiteral("Android"));
    }
};

QTEST_GUILESS_MAIN(FirebaseSyncServiceTest)
#include "FirebaseSyncServiceTest.moc"
