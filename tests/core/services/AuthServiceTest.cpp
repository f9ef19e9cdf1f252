// Account operations against the development back end, and the mapping of the identity service's
// refusals.

#include "core/net/ApiClient.h"
#include "core/services/AuthService.h"
#include "core/services/FirebaseSyncService.h"
#include "core/storage/TokenStorage.h"
#include "support/CloudDocuments.h"
#include "support/DevServer.h"
#include "support/LibraryFixtures.h"
#include "support/TestSupport.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using TestAwait::await;

// Runs AuthService against a local server process that plays the account back end, the identity
// service and the document store. One server serves the whole class, so accounts made by one test
// are still there for the next; this is why each test signs up or adds addresses of its own. The
// container with the service and its token storage is new for each test and each data row.
class AuthServiceTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<TestContainer> m_container;
    // Captures what the code under test logs, so that tests can check that passwords and tokens
    // stay out of it.
    std::unique_ptr<LogCapture> m_log;

    // Looked up on each call, because init() replaces the container and a kept pointer would
    // dangle.
    AuthService *auth() { return (*m_container)->authService(); }
    TokenStorage *tokens() { return (*m_container)->tokenStorage(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void init()
    {
        // The log capture starts before the container and ends after it, so messages from the
        // container's construction and destruction are caught too.
        m_log = std::make_unique<LogCapture>();
        m_container = std::make_unique<TestContainer>(m_server.settings());
    }

    void cleanup()
    {
        m_container.reset();
        m_log.reset();
    }

    // Most codes are the service's word in lower case with hyphens, as INVALID_PASSWORD becomes
    // wrong-password only through a name of its own. The message column holds the text the
    // exception must carry, which stays as the service sent it.
    void refusalsBecomeCodes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        auto refusal = [](const char *message) {
            return QByteArray("{\"error\":{\"code\":400,\"message\":\"") + message + "\"}}";
        };
        QTest::newRow("wrong password") << 400 << refusal("INVALID_PASSWORD") << "wrong-password" << "INVALID_PASSWORD";
        QTest::newRow("invalid credential") << 400 << refusal("INVALID_LOGIN_CREDENTIALS") << "invalid-credential"
                                            << "INVALID_LOGIN_CREDENTIALS";
        // Some words get a different name, not just a different spelling: EMAIL_NOT_FOUND becomes
        // user-not-found, and EMAIL_EXISTS below becomes email-already-in-use.
        QTest::newRow("not found") << 400 << refusal("EMAIL_NOT_FOUND") << "user-not-found" << "EMAIL_NOT_FOUND";
        QTest::newRow("disabled") << 400 << refusal("USER_DISABLED") << "user-disabled" << "USER_DISABLED";
        QTest::newRow("exists") << 400 << refusal("EMAIL_EXISTS") << "email-already-in-use" << "EMAIL_EXISTS";
        QTest::newRow("invalid email") << 400 << refusal("INVALID_EMAIL") << "invalid-email" << "INVALID_EMAIL";
        // Only the word before " : " decides the code; the explanation after it stays in the
        // message.
        QTest::newRow("weak password with explanation")
            << 400 << refusal("WEAK_PASSWORD : Password should be at least 6 characters") << "weak-password"
            << "WEAK_PASSWORD : Password should be at least 6 characters";
        QTest::newRow("not allowed") << 400 << refusal("OPERATION_NOT_ALLOWED") << "operation-not-allowed" << "OPERATION_NOT_ALLOWED";
        // A word without a name of its own is still usable: the part before " : " is put in lower
        // case and its underscores become hyphens.
        QTest::newRow("unlisted word") << 400 << refusal("TOO_MANY_ATTEMPTS_TRY_LATER : wait") << "too-many-attempts-try-later"
                                       << "TOO_MANY_ATTEMPTS_TRY_LATER : wait";
        // An error object without a message gives an empty code, unlike the rows below, where
        // there is no error object at all and the code is "unknown".
        QTest::newRow("no message") << 400 << QByteArray("{\"error\":{}}") << "" << "";
        // Without an error object the message is built from the HTTP status, so 500 appears in the
        // text.
        QTest::newRow("not JSON") << 500 << QByteArray("<html>oops</html>") << "unknown" << "Lỗi hệ thống (500)";
        QTest::newRow("JSON without error") << 502 << QByteArray("{\"status\":\"down\"}") << "unknown" << "Lỗi hệ thống (502)";
        // The key "error" alone is not enough: a string in its place is treated like a missing
        // error object.
        QTest::newRow("error not an object") << 403 << QByteArray("{\"error\":\"denied\"}") << "unknown" << "Lỗi hệ thống (403)";
    }

    // Feeds a hand-made response straight to the mapping, so the server takes no part in these
    // rows.
    void refusalsBecomeCodes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(QString, message);
        HttpResponse response;
        response.statusCode = status;
        response.body = body;
        try {
            AuthService::_handleRestError(response);
            QFAIL("the answer raised no refusal");
        } catch (const AuthException &e) {
            QCOMPARE(e.code(), code);
            QCOMPARE(e.message(), message);
            QCOMPARE(e.toString(), QStringLiteral("AuthException(%1): %2").arg(code, message));
        }
    }

    // One registration must leave three things behind: a stored session, a profile document in the
    // cloud, and an address that cannot be registered again.
    void registrationStoresTheSessionAndTheProfile()
    {
        const QString email = QStringLiteral("new-user@ciravo.test");
        const QString password = QStringLiteral("reg-pass-42");
        const QString idToken = await(auth()->registerWithFirebase(email, password, QStringLiteral("Ngọc Anh")));
        QCOMPARE(await(tokens()->getToken()), idToken);
        QVERIFY(await(tokens()->getRefreshToken()));
        QCOMPARE(await(tokens()->getLoginOrigin()), QStringLiteral("firebase"));
        QVERIFY(await(auth()->isLoggedIn()));
        QCOMPARE(await(auth()->isNimbraUser()), false);

        // Signs in separately with the same password, so the profile is read as the server holds
        // it and not through the service under test.
        const CloudDocuments docs = CloudDocuments::signIn(m_server, email, password);
        const QJsonObject profile = docs.fields(QStringLiteral("users/") + docs.uid());
        // The exact key list also proves that nothing else, such as the password, is written to
        // the profile.
        QCOMPARE(profile.keys(), (QStringList{"displayName", "email"}));
        QCOMPARE(profile.value(QStringLiteral("displayName")).toObject().value(QStringLiteral("stringValue")).toString(),
                 QStringLiteral("Ngọc Anh"));
        QVERIFY(!m_log->contains(password));

        try {
            await(auth()->registerWithFirebase(email, password, QString()));
            QFAIL("registered twice");
        } catch (const AuthException &e) {
            QCOMPARE(e.code(), QStringLiteral("email-already-in-use"));
        }
    }

    void passwordSignInAndReset()
    {
        const QString email = QStringLiteral("pw@ciravo.test");
        // Adds the account on the server directly, so signing in is tested without registering
        // first.
        m_server.addIdentityUser(email, QStringLiteral("right-pass-1"));
        try {
            await(auth()->loginWithFirebase(email, QStringLiteral("wrong-pass")));
            QFAIL("signed in with a wrong password");
        } catch (const AuthException &e) {
            // Both codes stand for a refused password: the service may answer INVALID_PASSWORD or
            // the less telling INVALID_LOGIN_CREDENTIALS.
            QVERIFY(e.code() == QLatin1String("wrong-password") || e.code() == QLatin1String("invalid-credential"));
        }
        // A refused sign-in must not leave a session behind.
        QVERIFY(!await(auth()->isLoggedIn()));
        await(auth()->loginWithFirebase(email, QStringLiteral("right-pass-1")));
        QVERIFY(await(auth()->isLoggedIn()));
        QCOMPARE(await(tokens()->getLoginOrigin()), QStringLiteral("firebase"));

        // Drops the sign-in requests recorded so far, so that what is found below comes from the
        // reset.
        m_server.clearRequests();
        await(auth()->sendPasswordResetEmail(email));
        const QJsonArray resets = m_server.requests(QStringLiteral("/identity/v1/accounts:sendOobCode"));
        QCOMPARE(resets.size(), 1);
        const QJsonObject reset = resets.at(0).toObject().value(QStringLiteral("body")).toObject();
        QCOMPARE(reset.value(QStringLiteral("email")).toString(), email);
        QCOMPARE(reset.value(QStringLiteral("requestType")).toString(), QStringLiteral("PASSWORD_RESET"));
        try {
            await(auth()->sendPasswordResetEmail(QStringLiteral("not an address")));
            QFAIL("reset for an invalid address");
        } catch (const AuthException &e) {
            QCOMPARE(e.code(), QStringLiteral("invalid-email"));
        }
    }

    // Signing in takes two steps: checkEmail makes the server issue a code for a known address,
    // and login trades that code for a session. A wrong code in between must not spoil the right
    // one.
    void oneTimeCodeSignInBootstrapsARefreshToken()
    {
        const QString email = QStringLiteral("otp-user@ciravo.test");
        m_server.addBackendAccount(email);
        try {
            await(auth()->checkEmail(QStringLiteral("stranger@ciravo.test")));
            QFAIL("an unknown e-mail passed");
        } catch (const EmailNotFoundException &) {
        }
        await(auth()->checkEmail(email));
        // Picks a code sure to differ from the real one: 000000, or 111111 if the real one happens
        // to be 000000.
        const QString wrongCode = m_server.lastOtp(email) == QLatin1String("000000") ? QStringLiteral("111111")
                                                                                      : QStringLiteral("000000");
        try {
            await(auth()->login(email, wrongCode));
            QFAIL("a wrong code passed");
        } catch (const OtpInvalidException &) {
        }
        // Cleared so that the counts below belong to the successful login alone.
        m_server.clearRequests();
        const QString token = await(auth()->login(email, m_server.lastOtp(email)));
        QCOMPARE(await(tokens()->getToken()), token);
        QCOMPARE(await(tokens()->getLoginOrigin()), QStringLiteral("nimbra"));
        QVERIFY(await(tokens()->getRefreshToken()));
        // The refresh token comes from two further requests made during login: one to the back
        // end's firebase-token address, then one that signs in to the identity service with a
        // custom token. Each must happen exactly once.
        QCOMPARE(m_server.requests(QStringLiteral("/backend/auth/firebase-token")).size(), 1);
        QCOMPARE(m_server.requests(QStringLiteral("/identity/v1/accounts:signInWithCustomToken")).size(), 1);
        QVERIFY(await(auth()->isNimbraUser()));

        // The sync trades the session for an identity token through that refresh token.
        FirebaseSyncService *sync = (*m_container)->firebaseSync();
        QVERIFY(await(sync->ensureSignedIn()));
        // The identity token replaces the login token in storage, so the stored token must have
        // changed.
        QVERIFY(*await(tokens()->getToken()) != token);
        QVERIFY(!m_log->contains(token));
    }

    void nimbraUserWithoutAnOrigin_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("nimbra");
        QTest::newRow("no origin, e-mail as user") << "" << "a@b.test" << true;
        QTest::newRow("no origin, plain user id") << "" << "Xy12" << false;
        QTest::newRow("origin firebase wins") << "firebase" << "a@b.test" << false;
        QTest::newRow("origin nimbra wins") << "nimbra" << "Xy12" << true;
    }

    void nimbraUserWithoutAnOrigin()
    {
        QFETCH(QString, origin);
        QFETCH(QString, userId);
        QFETCH(bool, nimbra);
        // The token carries just the user_id claim, the one thing the fallback needs.
        await(tokens()->saveToken(TestTokens::jwt({{QStringLiteral("user_id"), userId}})));
        // An empty origin is not saved at all, so these rows depend on init() giving each row a
        // container with no origin in it.
        if (!origin.isEmpty())
            await(tokens()->saveLoginOrigin(origin));
        QCOMPARE(await(auth()->isNimbraUser()), nimbra);
    }

    void deletingTheAccountRemovesTheCloudData()
    {
        const QString email = QStringLiteral("leaving@ciravo.test");
        const QString password = QStringLiteral("leave-pass-9");
        await(auth()->registerWithFirebase(email, password, QStringLiteral("Leaving")));
        FirebaseSyncService *sync = (*m_container)->firebaseSync();
        // Creates the app document, so that finding it gone later means something.
        QCOMPARE(await(sync->push({LibraryFixtures::film(QStringLiteral("a.mkv"))}, {})).status, PushResult::Status::written);
        // This separate sign-in is made before the deletion, because afterwards the account can no
        // longer sign in to look at its documents.
        const CloudDocuments docs = CloudDocuments::signIn(m_server, email, password);
        QCOMPARE(docs.get(docs.appDocument()).status, 200);

        await(auth()->deleteAccount());
        QVERIFY(!await(auth()->isLoggedIn()));
        QVERIFY(!await(tokens()->getRefreshToken()));
        // The documents went with the account, and the identity service no longer knows the user.
        QCOMPARE(docs.get(docs.appDocument()).status, 404);
        QCOMPARE(docs.get(QStringLiteral("users/") + docs.uid()).status, 404);
        // An empty identity token is how the helper reports a refused sign-in.
        QCOMPARE(CloudDocuments::signIn(m_server, email, password).idToken(), QString());

        // Without a session only the (empty) local session is cleared.
        await(auth()->deleteAccount());
        QVERIFY(!await(auth()->isLoggedIn()));
    }

    void deletingAOneTimeCodeAccountReachesItsCloudData()
    {
        const QString email = QStringLiteral("otp-leaving@ciravo.test");
        m_server.addBackendAccount(email);
        await(auth()->checkEmail(email));
        await(auth()->login(email, m_server.lastOtp(email)));
        FirebaseSyncService *sync = (*m_container)->firebaseSync();
        QCOMPARE(await(sync->push({LibraryFixtures::film(QStringLiteral("b.mkv"))}, {})).status, PushResult::Status::written);
        // Read while the session exists; the path check below needs it after the account is gone.
        const QString uid = *sync->cachedUid();
        m_server.clearRequests();

        await(auth()->deleteAccount());
        QVERIFY(!await(auth()->isLoggedIn()));
        const QJsonArray deletes = m_server.requests(QStringLiteral("/firestore"));
        // The filter matches any request under /firestore, so two also means that the deletion
        // does no other document traffic.
        QCOMPARE(deletes.size(), 2);
        // The app document goes first; it lies beneath the user's own document.
        QVERIFY(deletes.at(0).toObject().value(QStringLiteral("path")).toString().endsWith(QStringLiteral("users/") + uid + QStringLiteral("/apps/ciravo")));
        // The log is checked because deleteAccount returning normally does not by itself show that
        // the identity account was removed.
        QVERIFY(!m_log->contains(QStringLiteral("Failed to delete Firebase Auth account")));
    }
};

QTEST_GUILESS_MAIN(AuthServiceTest)
#include "AuthServiceTest.moc"
