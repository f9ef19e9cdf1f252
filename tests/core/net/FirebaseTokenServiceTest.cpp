// The identity-token exchange against the development back end's identity service.

#include "core/net/ApiClient.h"
#include "core/net/FirebaseTokenService.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/JwtHelper.h"
#include "support/DevServer.h"
#include "support/SessionTestSupport.h"
#include "support/TestSupport.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;
using TestAwait::await;

Q_DECLARE_METATYPE(FirebaseTokenStatus)

class FirebaseTokenServiceTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<LogCapture> m_log;
    SecretWatch m_secrets;

    QString keep(const QString &s) { return m_secrets.keep(s); }

    QString refreshTokenOfDemoUser()
    {
        const DemoSession s = DemoSession::signIn(m_server);
        keep(s.idToken);
        return keep(s.refreshToken);
    }

    // A custom token from the back end, for a user signed in there with a one-time code.
    QString customToken(TestContainer &c)
    {
        await(c->apiClient()->checkEmail("otp@ciravo.test"));
        const QString session = keep(await(c->apiClient()->verifyOtp("otp@ciravo.test", keep(m_server.lastOtp("otp@ciravo.test")), "dev")));
        await(c->tokenStorage()->saveToken(session));
        return keep(await(c->apiClient()->getFirebaseToken()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void init()
    {
        m_server.clearFaults();
        m_log = std::make_unique<LogCapture>();
        m_secrets.clear();
        m_secrets.keep(DemoSession::password);
    }

    void cleanup()
    {
        m_secrets.verifyAbsentFrom(*m_log);
        m_log.reset();
    }

    void customTokenSignIn()
    {
        TestContainer c(m_server.settings());
        const QString custom = customToken(c);
        const FirebaseTokenResult result = await(c->firebaseTokenService()->signInWithFirebaseCustomToken(custom));
        QCOMPARE(result.status, FirebaseTokenStatus::success);
        QVERIFY(result.idToken && result.refreshToken && result.uid);
        keep(*result.idToken);
        keep(*result.refreshToken);
        QCOMPARE(JwtHelper::uid(*result.idToken), result.uid);
        QVERIFY(result.expiresIn > 0);

        // The identity service signs the token in once: a made-up one is an invalid credential.
        const FirebaseTokenResult refused =
            await(c->firebaseTokenService()->signInWithFirebaseCustomToken(keep(TestTokens::validJwt("made-up"))));
        QCOMPARE(refused.status, FirebaseTokenStatus::invalidCredential);
        QCOMPARE(refused.idToken, std::nullopt);
        QCOMPARE(refused.expiresIn, 3600);
    }

    void refreshTokenExchange()
    {
        TestContainer c(m_server.settings());
        const QString refresh = refreshTokenOfDemoUser();
        const FirebaseTokenResult result = await(c->firebaseTokenService()->mintIdTokenFromRefreshToken(refresh));
        QCOMPARE(result.status, FirebaseTokenStatus::success);
        keep(result.idToken.value_or(QString()));
        keep(result.refreshToken.value_or(QString()));
        QVERIFY(result.uid && !result.uid->isEmpty());
        QCOMPARE(JwtHelper::uid(*result.idToken), result.uid);
        const QJsonObject sent = m_server.requests("/securetoken/v1/token").last().toObject();
        QCOMPARE(sent.value("headers").toObject().value("content-type").toString(),
                 QStringLiteral("application/x-www-form-urlencoded"));
        QCOMPARE(sent.value("query").toObject().value("key").toString(), m_server.settings().identityApiKey);

        const FirebaseTokenResult refused =
            await(c->firebaseTokenService()->mintIdTokenFromRefreshToken(keep("not-a-refresh-token-55")));
        QCOMPARE(refused.status, FirebaseTokenStatus::invalidCredential);
    }

    void exchangeOutcomes_data()
    {
        QTest::addColumn<bool>("customToken");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<FirebaseTokenStatus>("status");
        for (bool custom : {true, false}) {
            const QString path = custom ? "/identity/v1/accounts:signInWithCustomToken" : "/securetoken/v1/token";
            const QByteArray kind = custom ? "custom: " : "refresh: ";
            QTest::newRow((kind + "401").constData()) << custom << QJsonObject{{"path", path}, {"status", 401}} << FirebaseTokenStatus::invalidCredential;
            QTest::newRow((kind + "403").constData()) << custom << QJsonObject{{"path", path}, {"status", 403}} << FirebaseTokenStatus::invalidCredential;
            QTest::newRow((kind + "500").constData()) << custom << QJsonObject{{"path", path}, {"status", 500}} << FirebaseTokenStatus::transientError;
            QTest::newRow((kind + "429").constData()) << custom << QJsonObject{{"path", path}, {"status", 429}} << FirebaseTokenStatus::transientError;
            QTest::newRow((kind + "201 is not 200").constData()) << custom << QJsonObject{{"path", path}, {"status", 201}, {"body", QJsonObject{{"idToken", "a"}, {"refreshToken", "b"}, {"id_token", "a"}}}} << FirebaseTokenStatus::transientError;
            QTest::newRow((kind + "dropped").constData()) << custom << QJsonObject{{"path", path}, {"drop", true}} << FirebaseTokenStatus::transientError;
            QTest::newRow((kind + "200 without the token").constData()) << custom << QJsonObject{{"path", path}, {"status", 200}, {"body", QJsonObject{{"refreshToken", "b"}, {"refresh_token", "b"}}}} << FirebaseTokenStatus::transientError;
        }
        QTest::newRow("custom: 200 without refresh token")
            << true << QJsonObject{{"path", "/identity/v1/accounts:signInWithCustomToken"}, {"status", 200}, {"body", QJsonObject{{"idToken", "a"}}}}
            << FirebaseTokenStatus::transientError;
    }
    void exchangeOutcomes()
    {
        QFETCH(bool, customToken);
        QFETCH(QJsonObject, fault);
        QFETCH(FirebaseTokenStatus, status);
        m_server.addFault(fault);
        TestContainer c(m_server.settings());
        FirebaseTokenService *service = c->firebaseTokenService();
        const FirebaseTokenResult result = await(customToken ? service->signInWithFirebaseCustomToken(keep("ct-123456"))
                                                             : service->mintIdTokenFromRefreshToken(keep("rt-123456")));
        QCOMPARE(result.status, status);
        QCOMPARE(result.expiresIn, 3600);
    }

    // Missing values of a successful refresh: the sent refresh token, and 3600 seconds.
    void refreshAnswerDefaults_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("expiresIn");
        QTest::addColumn<bool>("newRefreshToken");
        QTest::newRow("minimal") << QJsonObject{{"id_token", "id.x.y"}} << 3600 << false;
        QTest::newRow("text seconds") << QJsonObject{{"id_token", "id.x.y"}, {"expires_in", "120"}, {"refresh_token", "r2"}} << 120 << true;
        QTest::newRow("number seconds") << QJsonObject{{"id_token", "id.x.y"}, {"expires_in", 90}} << 90 << false;
        QTest::newRow("not a number") << QJsonObject{{"id_token", "id.x.y"}, {"expires_in", "soon"}} << 3600 << false;
    }
    void refreshAnswerDefaults()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, expiresIn);
        QFETCH(bool, newRefreshToken);
        m_server.addFault({{"path", "/securetoken/v1/token"}, {"status", 200}, {"body", body}});
        TestContainer c(m_server.settings());
        const FirebaseTokenResult result = await(c->firebaseTokenService()->mintIdTokenFromRefreshToken(keep("rt-sent-1")));
        QCOMPARE(result.status, FirebaseTokenStatus::success);
        QCOMPARE(result.idToken, QStringLiteral("id.x.y"));
        QCOMPARE(result.refreshToken, newRefreshToken ? QStringLiteral("r2") : QStringLiteral("rt-sent-1"));
        QCOMPARE(result.expiresIn, expiresIn);
        QCOMPARE(result.uid, std::nullopt);
    }

    void eachExchangeIsBounded()
    {
        m_server.addFault({{"path", "/securetoken/v1/token"}, {"delayMs", 3000}});
        m_server.addFault({{"path", "/identity/"}, {"delayMs", 3000}});
        FirebaseTokenService service(m_server.settings(), nullptr, 300ms);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(await(service.mintIdTokenFromRefreshToken(keep("rt-slow"))).status, FirebaseTokenStatus::transientError);
        QCOMPARE(await(service.signInWithFirebaseCustomToken(keep("ct-slow"))).status, FirebaseTokenStatus::transientError);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(FirebaseTokenServiceTest)
#include "FirebaseTokenServiceTest.moc"
