#include "HttpCall.h"
#include "support/DevServer.h"

#include <QFile>
#include <QJsonArray>
#include <QtTest>

// The back end's device check and account endpoints, over HTTP.
class BackendTest : public QObject {
    Q_OBJECT

private:
    DevServerProcess m_server;
    QNetworkAccessManager m_nam;
    const QString m_email = QStringLiteral("demo@ciravo.test");

    QUrl backend(const QString &path) const { return m_server.url(QStringLiteral("/backend") + path); }

    QString signInWithCode(const QString &email)
    {
        const HttpResult check = httpJson(m_nam, "POST", backend(QStringLiteral("/auth/check-email")),
                                          {{QStringLiteral("email"), email}});
        if (check.status != 200)
            return {};
        const HttpResult verify =
            httpJson(m_nam, "POST", backend(QStringLiteral("/auth/verify-otp")),
                     {{QStringLiteral("email"), email}, {QStringLiteral("otp"), m_server.lastOtp(email)},
                      {QStringLiteral("device_id"), QStringLiteral("device-1")}, {QStringLiteral("app"), QStringLiteral("ciravo")},
                      {QStringLiteral("version"), QStringLiteral("100")}});
        return verify.json().value(QStringLiteral("token")).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void cleanup()
    {
        m_server.clearFaults();
    }

    void verifyDevice_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("updateRequired");
        QTest::addColumn<QString>("reason"); // "" means: no "reason" key at all

        QTest::newRow("allowed") << "device-a" << "100" << false << false << "";
        QTest::newRow("blocked with a reason") << "blocked-device-with-reason" << "100" << true << false
                                               << "Thiết bị này đã bị khóa do vi phạm điều khoản sử dụng.";
        QTest::newRow("blocked without a reason") << "blocked-device-without-reason" << "100" << true << false << "";
        QTest::newRow("older build") << "device-a" << "99" << false << true << "";
    }

    void verifyDevice()
    {
        QFETCH(QString, deviceId);
        QFETCH(QString, version);
        const HttpResult r = httpCall(m_nam, "GET",
                                      backend(QStringLiteral("/verify-device?app=ciravo&version=%1&device_id=%2")
                                                  .arg(version, deviceId)));
        QCOMPARE(r.status, 200);
        const QJsonObject answer = r.json();
        QFETCH(bool, blocked);
        QFETCH(bool, updateRequired);
        QFETCH(QString, reason);
        QCOMPARE(answer.value(QStringLiteral("blocked")), QJsonValue(blocked));
        QCOMPARE(answer.value(QStringLiteral("update_required")), QJsonValue(updateRequired));
        QCOMPARE(answer.contains(QStringLiteral("reason")), !reason.isEmpty());
        QCOMPARE(answer.value(QStringLiteral("reason")).toString(), reason);
    }

    void verifyDeviceFollowsAChangedPolicy()
    {
        m_server.setDevicePolicy({{QStringLiteral("minVersion"), 101},
                                  {QStringLiteral("blocked"), QJsonArray{QJsonObject{{QStringLiteral("device_id"),
                                                                                     QStringLiteral("device-b")}}}}});
        const HttpResult b = httpCall(m_nam, "GET", backend(QStringLiteral("/verify-device?app=ciravo&version=100&device_id=device-b")));
        QCOMPARE(b.json().value(QStringLiteral("blocked")), QJsonValue(true));
        QCOMPARE(b.json().value(QStringLiteral("update_required")), QJsonValue(true));
        m_server.setDevicePolicy({{QStringLiteral("minVersion"), 100}});
        const HttpResult a = httpCall(m_nam, "GET", backend(QStringLiteral("/verify-device?app=ciravo&version=100&device_id=device-b")));
        QCOMPARE(a.json().value(QStringLiteral("blocked")), QJsonValue(false));
        QCOMPARE(a.json().value(QStringLiteral("update_required")), QJsonValue(false));
    }

    void verifyDeviceNeedsItsParameters()
    {
        QCOMPARE(httpCall(m_nam, "GET", backend(QStringLiteral("/verify-device?app=ciravo&version=100"))).status, 400);
        QCOMPARE(httpCall(m_nam, "GET", backend(QStringLiteral("/verify-device?app=ciravo&version=x&device_id=d"))).status, 400);
    }

    void checkEmailKnowsOnlyTheBackendsAccounts()
    {
        QCOMPARE(httpJson(m_nam, "POST", backend(QStringLiteral("/auth/check-email")),
                          {{QStringLiteral("email"), QStringLiteral("nobody@ciravo.test")}})
                     .status,
                 404);
        QCOMPARE(httpJson(m_nam, "POST", backend(QStringLiteral("/auth/check-email")),
                          {{QStringLiteral("email"), QStringLiteral("Demo@Ciravo.test ")}})
                     .status,
                 200);
        const QString code = m_server.lastOtp(m_email);
        QCOMPARE(code.size(), 6);
        // The devserver "mails" the code to its log, where a demo user reads it.
        const auto log = [this] {
            QFile file(m_server.dataDir() + QStringLiteral("/devserver.log"));
            file.open(QIODevice::ReadOnly);
            return QString::fromUtf8(file.readAll());
        };
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("[backend] one-time code for %1: %2").arg(m_email, code)), 5000);
    }

    void oneTimeCodeSignsInOnce()
    {
        QCOMPARE(httpJson(m_nam, "POST", backend(QStringLiteral("/auth/check-email")), {{QStringLiteral("email"), m_email}}).status, 200);
        const QString code = m_server.lastOtp(m_email);
        const QString wrong = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        const auto verify = [&](const QString &otp) {
            return httpJson(m_nam, "POST", backend(QStringLiteral("/auth/verify-otp")),
                            {{QStringLiteral("email"), m_email}, {QStringLiteral("otp"), otp},
                             {QStringLiteral("device_id"), QStringLiteral("device-1")},
                             {QStringLiteral("app"), QStringLiteral("ciravo")}, {QStringLiteral("version"), QStringLiteral("100")}});
        };
        QCOMPARE(verify(wrong).status, 401);
        const HttpResult ok = verify(code);
        QCOMPARE(ok.status, 200);
        const QString token = ok.json().value(QStringLiteral("token")).toString();
        const QJsonObject claims = jwtPayload(token);
        QCOMPARE(claims.value(QStringLiteral("user_id")).toString(), m_email);
        QCOMPARE(claims.value(QStringLiteral("sub")).toString(), m_email);
        QVERIFY(claims.value(QStringLiteral("exp")).toDouble() > claims.value(QStringLiteral("iat")).toDouble());
        QCOMPARE(verify(code).status, 401); // used up
    }

    void tooManyWrongCodesBurnTheCode()
    {
        QCOMPARE(httpJson(m_nam, "POST", backend(QStringLiteral("/auth/check-email")), {{QStringLiteral("email"), m_email}}).status, 200);
        const QString code = m_server.lastOtp(m_email);
        const QString wrong = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(httpJson(m_nam, "POST", backend(QStringLiteral("/auth/verify-otp")),
                              {{QStringLiteral("email"), m_email}, {QStringLiteral("otp"), wrong}})
                         .status,
                     401);
        }
        QCOMPARE(httpJson(m_nam, "POST", backend(QStringLiteral("/auth/verify-otp")),
                          {{QStringLiteral("email"), m_email}, {QStringLiteral("otp"), code}})
                     .status,
                 401);
    }

    void firebaseTokenNeedsAValidToken()
    {
        QCOMPARE(httpCall(m_nam, "POST", backend(QStringLiteral("/auth/firebase-token"))).status, 401);
        const QString token = signInWithCode(m_email);
        QVERIFY(!token.isEmpty());
        QString tampered = token;
        tampered[tampered.size() - 2] = tampered[tampered.size() - 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QCOMPARE(httpCall(m_nam, "POST", backend(QStringLiteral("/auth/firebase-token")), {}, bearer(tampered)).status, 401);
        QCOMPARE(httpCall(m_nam, "POST", backend(QStringLiteral("/auth/firebase-token")), {}, bearer(QStringLiteral("not-a-jwt"))).status, 401);
        QCOMPARE(httpCall(m_nam, "POST", backend(QStringLiteral("/auth/firebase-token")), {}, bearer(token)).status, 200);
    }

    void customTokenLeadsToTheSameIdentityAccountEveryTime()
    {
        const QString token = signInWithCode(m_email);
        QString uid;
        for (int round = 0; round < 2; ++round) {
            const HttpResult minted = httpCall(m_nam, "POST", backend(QStringLiteral("/auth/firebase-token")), {}, bearer(token));
            QCOMPARE(minted.status, 200);
            const QString custom = minted.json().value(QStringLiteral("firebase_token")).toString();
            const HttpResult exchanged = httpJson(
                m_nam, "POST",
                m_server.url(QStringLiteral("/identity/v1/accounts:signInWithCustomToken?key=")
                             + m_server.settings().identityApiKey),
                {{QStringLiteral("token"), custom}, {QStringLiteral("returnSecureToken"), true}});
            QCOMPARE(exchanged.status, 200);
            const QJsonObject id = jwtPayload(exchanged.json().value(QStringLiteral("idToken")).toString());
            QCOMPARE(id.value(QStringLiteral("email")).toString(), m_email);
            QCOMPARE(exchanged.json().value(QStringLiteral("localId")).toString(), id.value(QStringLiteral("user_id")).toString());
            if (round == 0)
                uid = id.value(QStringLiteral("user_id")).toString();
            QCOMPARE(id.value(QStringLiteral("user_id")).toString(), uid);
        }
        // The password account of the same e-mail is that same identity account.
        const HttpResult password = httpJson(
            m_nam, "POST",
            m_server.url(QStringLiteral("/identity/v1/accounts:signInWithPassword?key=") + m_server.settings().identityApiKey),
            {{QStringLiteral("email"), m_email}, {QStringLiteral("password"), QStringLiteral("demo-pass-123")},
             {QStringLiteral("returnSecureToken"), true}});
        QCOMPARE(password.json().value(QStringLiteral("localId")).toString(), uid);
    }

    void backendAcceptsIdentityTokens()
    {
        const HttpResult signIn = httpJson(
            m_nam, "POST",
            m_server.url(QStringLiteral("/identity/v1/accounts:signInWithPassword?key=") + m_server.settings().identityApiKey),
            {{QStringLiteral("email"), QStringLiteral("phone@ciravo.test")}, {QStringLiteral("password"), QStringLiteral("phone-pass-123")},
             {QStringLiteral("returnSecureToken"), true}});
        const QString idToken = signIn.json().value(QStringLiteral("idToken")).toString();
        QCOMPARE(httpCall(m_nam, "POST", backend(QStringLiteral("/auth/firebase-token")), {}, bearer(idToken)).status, 200);
    }

    void expiredTokenIsRefusedButSignedOutCallersAreAnswered()
    {
        const QString token = signInWithCode(m_email);
        const QString path = QStringLiteral("/verify-device?app=ciravo&version=100&device_id=d");
        QCOMPARE(httpCall(m_nam, "GET", backend(path), {}, bearer(token)).status, 200);
        m_server.expireToken(token);
        QCOMPARE(httpCall(m_nam, "POST", backend(QStringLiteral("/auth/firebase-token")), {}, bearer(token)).status, 401);
        QCOMPARE(httpCall(m_nam, "GET", backend(path), {}, bearer(token)).status, 401);
        QCOMPARE(httpCall(m_nam, "GET", backend(path)).status, 200); // the anonymous retry
        const QString fresh = signInWithCode(m_email);
        QCOMPARE(httpCall(m_nam, "POST", backend(QStringLiteral("/auth/firebase-token")), {}, bearer(fresh)).status, 200);
    }

    void sessionTokensOfAKindExpireTogether()
    {
        const QString a = signInWithCode(m_email);
        m_server.expireTokens(QStringLiteral("session"));
        QCOMPARE(httpCall(m_nam, "POST", backend(QStringLiteral("/auth/firebase-token")), {}, bearer(a)).status, 401);
        const QString b = signInWithCode(m_email);
        QCOMPARE(httpCall(m_nam, "POST", backend(QStringLiteral("/auth/firebase-token")), {}, bearer(b)).status, 200);
    }
};

QTEST_GUILESS_MAIN(BackendTest)
#include "BackendTest.moc"
