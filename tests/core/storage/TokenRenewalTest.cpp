// An expired session token is renewed through the refresh token when it is read.

#include "core/storage/PreferencesStore.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/JwtHelper.h"
#include "support/DevServer.h"
#include "support/SessionTestSupport.h"
#include "support/TestSupport.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QTest>

using TestAwait::await;

// One server process serves the whole class, while the profile is begun and ended around each
// test. Strings given to keep() are registered with the profile as secrets.
class TokenRenewalTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    BackendTestProfile m_profile;

    // Looked up on each call, so no test holds a pointer from a profile that has already ended.
    TokenStorage *storage() { return (*m_profile.container)->tokenStorage(); }
    QString keep(const QString &s) { return m_profile.secrets.keep(s); }
    // Signs in on the server to get a refresh token it will accept. The ID token is registered as
    // a secret but not stored, so the storage gains no valid token from this.
    QString refreshTokenOfDemoUser()
    {
        const DemoSession s = DemoSession::signIn(m_server);
        keep(s.idToken);
        return keep(s.refreshToken);
    }
    // An empty argument leaves the session without a refresh token. The login origin is saved in
    // either case, so a test can tell from it whether the session was kept or ended.
    void storeExpiredSession(const QString &refresh)
    {
        await(storage()->saveToken(keep(TestTokens::expiredJwt("old"))));
        if (!refresh.isEmpty())
            await(storage()->saveRefreshToken(refresh));
        await(storage()->saveLoginOrigin("firebase"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }
    void init()
    {
        m_profile.begin(m_server);
        m_profile.secrets.keep(DemoSession::password);
    }
    void cleanup()
    {
        m_profile.end();
    }

    void expiredTokenIsRenewed()
    {
        storeExpiredSession(refreshTokenOfDemoUser());
        const std::optional<QString> token = await(storage()->getToken());
        QVERIFY(token);
        keep(*token);
        // Without this check, a read that simply handed back the stored expired token would pass
        // the one before it.
        QVERIFY(!JwtHelper::isExpired(*token));
        QCOMPARE(await(storage()->getToken()), token); // stored: no second exchange
        QCOMPARE(m_server.requests("/securetoken/").size(), 1);
        QVERIFY(m_profile.log->contains("[TokenStorage] 🔄 Token expired, trying to refresh..."));
        QCOMPARE(await(storage()->getLoginOrigin()), QStringLiteral("firebase"));
    }

    // A token that cannot be read counts as expired.
    void corruptTokenIsRenewedToo()
    {
        await(storage()->saveToken(keep("not-a-jwt")));
        await(storage()->saveRefreshToken(refreshTokenOfDemoUser()));
        const auto token = await(storage()->getToken());
        QVERIFY(token && *token != "not-a-jwt");
        keep(*token);
    }

    void refusedRefreshEndsTheSession()
    {
        // The server did not issue this token and refuses it. A refusal is final, so the refresh
        // token and the login origin go together with the session token.
        storeExpiredSession(keep("refresh-token-nobody-issued"));
        QCOMPARE(await(storage()->getToken()), std::nullopt);
        QCOMPARE(await(storage()->getRefreshToken()), std::nullopt);
        QCOMPARE(await(storage()->getLoginOrigin()), std::nullopt);
    }

    void noRefreshTokenEndsTheSession()
    {
        storeExpiredSession(QString());
        QCOMPARE(await(storage()->getToken()), std::nullopt);
        QCOMPARE(await(storage()->getLoginOrigin()), std::nullopt);
        // With nothing to exchange, the session must end without any request to the server.
        QCOMPARE(m_server.requests("/securetoken/").size(), 0);
    }

    void unreachableRefreshKeepsTheExpiredToken_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        // Neither a dropped connection nor a 500 says whether the refresh token is still good, so
        // neither may sign the user out.
        QTest::newRow("dropped") << QJsonObject{{"path", "/securetoken/"}, {"drop", true}};
        QTest::newRow("server error") << QJsonObject{{"path", "/securetoken/"}, {"status", 500}};
    }
    void unreachableRefreshKeepsTheExpiredToken()
    {
        QFETCH(QJsonObject, fault);
        // The fault is tied to the renewal path, since the sign-in on the next line still has to
        // succeed.
        m_server.addFault(fault);
        const QString refresh = refreshTokenOfDemoUser();
        storeExpiredSession(refresh);
        const QString expired = *await(storage()->getToken()); // saved just above
        QVERIFY(JwtHelper::isExpired(expired));
        // The refresh token must be the same as before, so that a later read can try the renewal
        // again.
        QCOMPARE(await(storage()->getRefreshToken()), refresh);
        QCOMPARE(await(storage()->getLoginOrigin()), QStringLiteral("firebase"));
        QVERIFY(m_profile.log->contains("[TokenStorage] ⚠️ Refresh failed transiently, keeping session"));
    }
};

QTEST_GUILESS_MAIN(TokenRenewalTest)
#include "TokenRenewalTest.moc"
