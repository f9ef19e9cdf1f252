// Renewing the session: an expired session token is renewed through the refresh token when it is
// read, callers asking at the same time share one exchange, and the token store never renews.

#include "core/net/SessionRefresh.h"
#include "core/storage/PreferencesStore.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/JwtHelper.h"
#include "support/DevServer.h"
#include "support/SessionTestSupport.h"
#include "support/TestSupport.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using TestAwait::await;

// Tests session renewal against a development server process, with a real token store. One server
// runs for the whole class, while init and cleanup open and close a profile around each case. A
// case stores an expired or unreadable token, asks SessionRefresh for the current one, then checks
// two things: what the store holds afterwards and how many requests reached "/securetoken/". The
// outcomes fall into three groups: a renewed session, a session that is ended and erased, and an
// expired session kept because the exchange could not be completed.
class SessionRefreshTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    BackendTestProfile m_profile;

    // Looked up through the container on each call and not cached, since the profile is begun anew
    // for each case.
    TokenStorage *storage() { return (*m_profile.container)->tokenStorage(); }
    SessionRefresh *session() { return (*m_profile.container)->sessionRefresh(); }
    // Returns the value it registers, so a call can be wrapped around a token right where it is
    // used.
    QString keep(const QString &s) { return m_profile.secrets.keep(s); }
    // Signs in to get a refresh token that the server issued itself and will therefore accept.
    QString refreshTokenOfDemoUser()
    {
        const DemoSession s = DemoSession::signIn(m_server);
        keep(s.idToken);
        return keep(s.refreshToken);
    }
    // An empty refresh token is not stored, which gives a session that cannot be renewed.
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
        const QString refresh = refreshTokenOfDemoUser();
        storeExpiredSession(refresh);
        const std::optional<QString> token = await(session()->currentToken());
        QVERIFY(token);
        keep(*token);
        QVERIFY(!JwtHelper::isExpired(*token));
        QCOMPARE(await(storage()->getToken()), token); // stored
        // Asks again before the exchanges are counted, so the single exchange found below proves
        // that this answer needed no network.
        QCOMPARE(await(session()->currentToken()), token); // and fresh: no second exchange
        const QJsonArray exchanges = m_server.requests("/securetoken/");
        QCOMPARE(exchanges.size(), 1);
        QCOMPARE(exchanges.at(0).toObject().value("method").toString(), QStringLiteral("POST"));
        const std::optional<QString> newRefresh = await(storage()->getRefreshToken());
        QVERIFY(newRefresh && !newRefresh->isEmpty());
        keep(*newRefresh);
        QCOMPARE(await(storage()->getLoginOrigin()), QStringLiteral("firebase"));
    }

    // The token store only reads what is stored: an expired token comes back as it is, without
    // asking anyone.
    void theTokenStoreNeverRenews()
    {
        const QString expired = keep(TestTokens::expiredJwt("old"));
        await(storage()->saveToken(expired));
        await(storage()->saveRefreshToken(refreshTokenOfDemoUser()));
        // Comes after the sign-in, so the count below covers only what getToken causes.
        m_server.clearRequests();
        QCOMPARE(await(storage()->getToken()), expired);
        QCOMPARE(m_server.requests("/securetoken/").size(), 0);
    }

    // Callers that ask while an exchange runs share it: one request, one new token for all.
    void concurrentCallersShareOneExchange()
    {
        storeExpiredSession(refreshTokenOfDemoUser());
        m_server.clearRequests();
        // A QCoro task starts running when it is called, not when it is awaited. All three calls
        // are therefore under way before the first await, and renew has to join the exchange as
        // well as currentToken.
        QCoro::Task<std::optional<QString>> first = session()->currentToken();
        QCoro::Task<std::optional<FirebaseTokenResult>> second = session()->renew();
        QCoro::Task<std::optional<QString>> third = session()->currentToken();
        const std::optional<QString> a = await(std::move(first));
        const std::optional<FirebaseTokenResult> b = await(std::move(second));
        const std::optional<QString> c = await(std::move(third));
        QVERIFY(a && b && c);
        keep(*a);
        QCOMPARE(b->status, FirebaseTokenStatus::success);
        QCOMPARE(b->idToken, a);
        QCOMPARE(c, a);
        QCOMPARE(m_server.requests("/securetoken/").size(), 1);
        // Once it is over, the next renewal is an exchange of its own.
        keep(b->refreshToken.value_or(QString()));
        const std::optional<FirebaseTokenResult> again = await(session()->renew());
        QVERIFY(again && again->status == FirebaseTokenStatus::success);
        keep(again->idToken.value_or(QString()));
        keep(again->refreshToken.value_or(QString()));
        // Counted since the list was cleared: one exchange shared by three callers, plus the later
        // one.
        QCOMPARE(m_server.requests("/securetoken/").size(), 2);
    }

    // A token that cannot be read counts as expired.
    void corruptTokenIsRenewedToo()
    {
        await(storage()->saveToken(keep("not-a-jwt")));
        await(storage()->saveRefreshToken(refreshTokenOfDemoUser()));
        const auto token = await(session()->currentToken());
        QVERIFY(token && *token != "not-a-jwt");
        keep(*token);
    }

    // A refusal is final: the server has answered that the refresh token is no good, so token,
    // refresh token and login origin are all erased.
    void refusedRefreshEndsTheSession()
    {
        storeExpiredSession(keep("refresh-token-nobody-issued"));
        QCOMPARE(await(session()->currentToken()), std::nullopt);
        QCOMPARE(await(storage()->getToken()), std::nullopt);
        QCOMPARE(await(storage()->getRefreshToken()), std::nullopt);
        QCOMPARE(await(storage()->getLoginOrigin()), std::nullopt);
    }

    void noRefreshTokenEndsTheSession()
    {
        storeExpiredSession(QString());
        // renew gives no result at all here, unlike an exchange that ran and reports a status.
        QVERIFY(!await(session()->renew()));
        QCOMPARE(await(session()->currentToken()), std::nullopt);
        QCOMPARE(await(storage()->getToken()), std::nullopt);
        QCOMPARE(await(storage()->getLoginOrigin()), std::nullopt);
        // Without a refresh token there is nothing to send, so the session ends without a request.
        QCOMPARE(m_server.requests("/securetoken/").size(), 0);
    }

    void unreachableRefreshKeepsTheExpiredToken_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("dropped") << QJsonObject{{"path", "/securetoken/"}, {"drop", true}};
        QTest::newRow("server error") << QJsonObject{{"path", "/securetoken/"}, {"status", 500}};
    }
    // The counterpart to a refusal: a dropped connection or a 500 says nothing about the refresh
    // token, so nothing is erased and a later attempt can still succeed.
    void unreachableRefreshKeepsTheExpiredToken()
    {
        QFETCH(QJsonObject, fault);
        // Set before the sign-in, but limited to the "/securetoken/" path, so that only the
        // renewal is meant to hit it.
        m_server.addFault(fault);
        const QString refresh = refreshTokenOfDemoUser();
        storeExpiredSession(refresh);
        // The caller gets the old token back, not an empty result, although it has expired.
        const QString expired = *await(session()->currentToken());
        QVERIFY(JwtHelper::isExpired(expired));
        QCOMPARE(await(storage()->getToken()), expired);
        QCOMPARE(await(storage()->getRefreshToken()), refresh);
        QCOMPARE(await(storage()->getLoginOrigin()), QStringLiteral("firebase"));
    }
};

QTEST_GUILESS_MAIN(SessionRefreshTest)
#include "SessionRefreshTest.moc"
