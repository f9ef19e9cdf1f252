/*
 * Checks a server's sign-up, sign-in, account and token endpoints by calling them over HTTP
 * against one real process. The small helpers build the URLs and bodies, and the tests compare
 * status codes, error messages and the claims inside returned tokens. Accounts live in that
 * process for the whole run, so tests that create one take a new address from freshEmail(). The
 * sign-up and enumeration switches are put back by cleanup(), while the token lifetime has to be
 * restored by the test that changes it.
 */
#include "HttpCall.h"
#include "support/DevServer.h"

#include <QFile>
#include <QJsonArray>
#include <QUrlQuery>
#include <QtTest>

// The identity service's endpoints: answer fields, error words, tokens and the refresh exchange.
class IdentityTest : public QObject {
    Q_OBJECT

private:
    DevServerProcess m_server;
    QNetworkAccessManager m_nam;
    // Counts up across the whole run, so an address from freshEmail() does not repeat.
    int m_counter = 0;

    // A null key, the default, stands for the server's real key; a key that is empty but not null
    // would be sent as it is. Passing both values to a single arg() call keeps a percent sign in
    // the first from being taken for a placeholder of the second.
    QUrl accounts(const QString &op, const QString &key = QString()) const
    {
        return m_server.url(QStringLiteral("/identity/v1/accounts:%1?key=%2")
                                .arg(op, key.isNull() ? m_server.settings().identityApiKey : key));
    }
    HttpResult post(const QString &op, const QJsonObject &body) { return httpJson(m_nam, "POST", accounts(op), body); }
    QString freshEmail() { return QStringLiteral("user%1@ciravo.test").arg(++m_counter); }
    HttpResult signUp(const QString &email, const QString &password)
    {
        return post(QStringLiteral("signUp"), {{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
                                               {QStringLiteral("returnSecureToken"), true}});
    }
    HttpResult signIn(const QString &email, const QString &password)
    {
        return post(QStringLiteral("signInWithPassword"),
                    {{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
                     {QStringLiteral("returnSecureToken"), true}});
    }
    HttpResult refresh(const QString &refreshToken, const QString &grantType = QStringLiteral("refresh_token"))
    {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("grant_type"), grantType);
        // QUrlQuery leaves a "+" as it is, and a form reader takes that for a space. Encoding the
        // token first sends "a+b" as "a%2Bb", so it arrives unchanged.
        form.addQueryItem(QStringLiteral("refresh_token"), QString::fromLatin1(QUrl::toPercentEncoding(refreshToken)));
        return httpCall(m_nam, "POST",
                        m_server.url(QStringLiteral("/securetoken/v1/token?key=") + m_server.settings().identityApiKey),
                        form.toString(QUrl::FullyEncoded).toLatin1(),
                        {{"Content-Type", "application/x-www-form-urlencoded"}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    // Runs after each test and each data row, also after a failed one, and puts both switches back
    // on. Tests can therefore turn them off without restoring them, and can count on both being on
    // when they start.
    void cleanup()
    {
        m_server.admin("POST", QStringLiteral("/__admin/identity"),
                       {{QStringLiteral("signUpEnabled"), true}, {QStringLiteral("emailEnumerationProtection"), true}});
    }

    void apiKeyIsChecked()
    {
        const QJsonObject body{{QStringLiteral("email"), QStringLiteral("demo@ciravo.test")},
                               {QStringLiteral("password"), QStringLiteral("demo-pass-123")}};
        // The URL is built by hand because accounts() would put the real key in. A missing key is
        // answered 403, a wrong one 400.
        const HttpResult none = httpJson(m_nam, "POST", m_server.url(QStringLiteral("/identity/v1/accounts:signInWithPassword")), body);
        QCOMPARE(none.status, 403);
        const HttpResult wrong = httpJson(m_nam, "POST", accounts(QStringLiteral("signInWithPassword"), QStringLiteral("wrong-key")), body);
        QCOMPARE(wrong.status, 400);
        QCOMPARE(wrong.errorMessage(), QStringLiteral("API key not valid. Please pass a valid API key."));
        // The key is right and the token unknown, so this refusal comes from the token. The next
        // request swaps that round with a bad key, and both are expected to give 400.
        QCOMPARE(refresh(QStringLiteral("x")).status, 400); // right key, unknown token
        QCOMPARE(httpCall(m_nam, "POST", m_server.url(QStringLiteral("/securetoken/v1/token?key=bad")),
                          "grant_type=refresh_token&refresh_token=x",
                          {{"Content-Type", "application/x-www-form-urlencoded"}}).status,
                 400);
    }

    void signUpGivesSignedTokensAndStoresOnlyAHash()
    {
        const QString email = freshEmail();
        // Distinctive on purpose: the search through the database files below must not hit the
        // same text by chance.
        const QString password = QStringLiteral("Very-Distinct-Password-42");
        const HttpResult r = signUp(email, password);
        QCOMPARE(r.status, 200);
        const QJsonObject answer = r.json();
        const QString uid = answer.value(QStringLiteral("localId")).toString();
        QVERIFY(!uid.isEmpty());
        QVERIFY(!answer.value(QStringLiteral("refreshToken")).toString().isEmpty());
        QCOMPARE(answer.value(QStringLiteral("expiresIn")).toString(), QStringLiteral("3600"));
        const QJsonObject claims = jwtPayload(answer.value(QStringLiteral("idToken")).toString());
        const AppSettings settings = m_server.settings();
        // The issuer is the configured prefix followed directly by the project ID, and the
        // account's ID appears as both user_id and sub.
        QCOMPARE(claims.value(QStringLiteral("iss")).toString(), settings.tokenIssuerPrefix + settings.cloudProjectId);
        QCOMPARE(claims.value(QStringLiteral("user_id")).toString(), uid);
        QCOMPARE(claims.value(QStringLiteral("sub")).toString(), uid);
        QCOMPARE(claims.value(QStringLiteral("email")).toString(), email);
        // Taking the difference of the two claims tests the lifetime without depending on the
        // clock: 3600 seconds, the same as expiresIn, which is a string in the answer.
        QCOMPARE(claims.value(QStringLiteral("exp")).toInteger() - claims.value(QStringLiteral("iat")).toInteger(), 3600);
        // Signing in with the same password must lead to the same account, which shows that what
        // was stored is enough to check it.
        QCOMPARE(signIn(email, password).json().value(QStringLiteral("localId")).toString(), uid);

        QFile db(m_server.dataDir() + QStringLiteral("/devserver.sqlite"));
        QVERIFY(db.open(QIODevice::ReadOnly));
        QByteArray bytes = db.readAll();
        // With write-ahead logging, SQLite keeps recent changes in this side file until they are
        // moved into the main one, so searching the main file alone could miss the new account.
        // The file may be absent, hence no check on opening it.
        QFile wal(m_server.dataDir() + QStringLiteral("/devserver.sqlite-wal"));
        if (wal.open(QIODevice::ReadOnly))
            bytes += wal.readAll();
        // Finding the address proves that the bytes read hold the new account. Without that, the
        // two checks for absence below would also pass on an empty or outdated file.
        QVERIFY(bytes.contains(email.toUtf8()));
        QVERIFY(!bytes.contains(password.toUtf8()));
        QVERIFY(!bytes.contains(answer.value(QStringLiteral("refreshToken")).toString().toUtf8()));
    }

    // Rows for refusalsUseTheServicesWords. The protection column decides whether a failed sign-in
    // tells an unknown address from a wrong password: with it on, both give
    // INVALID_LOGIN_CREDENTIALS, with it off each has its own word.
    void refusalsUseTheServicesWords_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("protection");
        QTest::addColumn<QString>("message");

        // Plain literals fit the QString columns because Qt Test stores a const char* as a
        // QString.
        QTest::newRow("sign-up, taken") << "signUp" << "demo@ciravo.test" << "whatever-123" << true << "EMAIL_EXISTS";
        QTest::newRow("sign-up, bad e-mail") << "signUp" << "not-an-email" << "whatever-123" << true << "INVALID_EMAIL";
        // "12345" is one character short of the minimum of 6 named in the message.
        QTest::newRow("sign-up, weak") << "signUp" << "weak@ciravo.test" << "12345" << true
                                       << "WEAK_PASSWORD : Password should be at least 6 characters";
        QTest::newRow("sign-in, wrong password") << "signInWithPassword" << "phone@ciravo.test" << "nope-nope" << true
                                                 << "INVALID_LOGIN_CREDENTIALS";
        QTest::newRow("sign-in, unknown") << "signInWithPassword" << "ghost@ciravo.test" << "nope-nope" << true
                                          << "INVALID_LOGIN_CREDENTIALS";
        // Together with the row above for the same address, this makes two wrong passwords for one
        // account, fewer than the five after which repeatedFailuresLockTheAccountForAWhile expects
        // a lock. More such rows on one account could change the answer.
        QTest::newRow("sign-in, wrong password, legacy") << "signInWithPassword" << "phone@ciravo.test" << "nope-nope"
                                                         << false << "INVALID_PASSWORD";
        QTest::newRow("sign-in, unknown, legacy") << "signInWithPassword" << "ghost@ciravo.test" << "nope-nope" << false
                                                  << "EMAIL_NOT_FOUND";
        QTest::newRow("sign-in, disabled") << "signInWithPassword" << "disabled@ciravo.test" << "disabled-pass-123"
                                           << true << "USER_DISABLED";
        QTest::newRow("sign-in, bad e-mail") << "signInWithPassword" << "nope" << "x-123456" << true << "INVALID_EMAIL";
    }

    void refusalsUseTheServicesWords()
    {
        QFETCH(QString, op);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, protection);
        QFETCH(QString, message);
        // Set for each row before the request; cleanup() turns it on again afterwards.
        m_server.admin("POST", QStringLiteral("/__admin/identity"), {{QStringLiteral("emailEnumerationProtection"), protection}});
        const HttpResult r = post(op, {{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
                                       {QStringLiteral("returnSecureToken"), true}});
        QCOMPARE(r.status, 400);
        QCOMPARE(r.errorMessage(), message);
        // The code inside the JSON error object has to agree with the HTTP status.
        QCOMPARE(r.json().value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toInt(), 400);
    }

    void signUpCanBeSwitchedOff()
    {
        m_server.admin("POST", QStringLiteral("/__admin/identity"), {{QStringLiteral("signUpEnabled"), false}});
        // The address is new and "abcdef" has just the 6 characters required, so neither can be
        // the reason for the refusal.
        const HttpResult r = signUp(freshEmail(), QStringLiteral("abcdef"));
        QCOMPARE(r.status, 400);
        // Only the beginning is compared, which leaves room for an explanation after the word.
        QVERIFY(r.errorMessage().startsWith(QLatin1String("OPERATION_NOT_ALLOWED")));
    }

    void repeatedFailuresLockTheAccountForAWhile()
    {
        // A new account keeps the lock away from the addresses that other tests sign in with.
        const QString email = freshEmail();
        QCOMPARE(signUp(email, QStringLiteral("right-password")).status, 200);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(signIn(email, QStringLiteral("wrong-password")).errorMessage(), QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
        // The sixth attempt uses the right password and must still fail, which shows that the lock
        // is checked and not just the password. The five before it still got the ordinary refusal.
        const HttpResult locked = signIn(email, QStringLiteral("right-password"));
        QCOMPARE(locked.status, 400);
        QVERIFY(locked.errorMessage().startsWith(QLatin1String("TOO_MANY_ATTEMPTS_TRY_LATER")));
    }

    void updateSetsTheDisplayName()
    {
        const HttpResult up = signUp(freshEmail(), QStringLiteral("abcdef"));
        // The ID token from sign-up says whose account to change; the request carries no e-mail
        // address.
        const HttpResult r = post(QStringLiteral("update"), {{QStringLiteral("idToken"), up.json().value(QStringLiteral("idToken"))},
                                                            {QStringLiteral("displayName"), QStringLiteral("Lan Anh")},
                                                            {QStringLiteral("returnSecureToken"), true}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("displayName")).toString(), QStringLiteral("Lan Anh"));
        QVERIFY(!r.json().value(QStringLiteral("refreshToken")).toString().isEmpty());
        // The new name must also be in the newly issued ID token, not just in the answer's own
        // field.
        QCOMPARE(jwtPayload(r.json().value(QStringLiteral("idToken")).toString()).value(QStringLiteral("name")).toString(),
                 QStringLiteral("Lan Anh"));
        // Three parts separated by dots, so it has the outline of a token but was never issued by
        // the server.
        QCOMPARE(post(QStringLiteral("update"), {{QStringLiteral("idToken"), QStringLiteral("forged.token.x")},
                                                 {QStringLiteral("displayName"), QStringLiteral("X")}})
                     .errorMessage(),
                 QStringLiteral("INVALID_ID_TOKEN"));
    }

    void refreshTokenExchange()
    {
        const HttpResult up = signUp(freshEmail(), QStringLiteral("abcdef"));
        const QString refreshToken = up.json().value(QStringLiteral("refreshToken")).toString();
        const HttpResult r = refresh(refreshToken);
        QCOMPARE(r.status, 200);
        const QJsonObject answer = r.json();
        // This endpoint names its fields with underscores (user_id, id_token, expires_in), unlike
        // localId, idToken and expiresIn from sign-up, but both must mean the same account.
        QCOMPARE(answer.value(QStringLiteral("user_id")).toString(), up.json().value(QStringLiteral("localId")).toString());
        // The exchange hands back the same refresh token instead of a new one, which is why it can
        // be used again below.
        QCOMPARE(answer.value(QStringLiteral("refresh_token")).toString(), refreshToken);
        QCOMPARE(answer.value(QStringLiteral("expires_in")).toString(), QStringLiteral("3600"));
        QCOMPARE(jwtPayload(answer.value(QStringLiteral("id_token")).toString()).value(QStringLiteral("user_id")).toString(),
                 answer.value(QStringLiteral("user_id")).toString());

        // The token is still valid at this point, so the refusal can only come from the grant
        // type. Expiring it has to come last for the same reason.
        QCOMPARE(refresh(refreshToken, QStringLiteral("password")).errorMessage(), QStringLiteral("INVALID_GRANT_TYPE"));
        QCOMPARE(refresh(QStringLiteral("AMf-unknown")).errorMessage(), QStringLiteral("INVALID_REFRESH_TOKEN"));
        m_server.expireToken(refreshToken);
        // An expired token gets a different word from an unknown one, so a client can tell the two
        // apart.
        QCOMPARE(refresh(refreshToken).errorMessage(), QStringLiteral("TOKEN_EXPIRED"));
    }

    void tokenLifetimeCanBeShortened()
    {
        m_server.setTokenLifetime(QStringLiteral("id"), 120);
        const HttpResult up = signUp(freshEmail(), QStringLiteral("abcdef"));
        // Restored before the first check, because a failed QCOMPARE leaves the function at once
        // and cleanup() does not reset lifetimes; later tests would then get tokens of 120
        // seconds.
        m_server.setTokenLifetime(QStringLiteral("id"), 3600);
        QCOMPARE(up.json().value(QStringLiteral("expiresIn")).toString(), QStringLiteral("120"));
        const QJsonObject claims = jwtPayload(up.json().value(QStringLiteral("idToken")).toString());
        // The shorter lifetime has to show in the signed claims as well as in expiresIn.
        QCOMPARE(claims.value(QStringLiteral("exp")).toInteger() - claims.value(QStringLiteral("iat")).toInteger(), 120);
    }

    void passwordResetMail()
    {
        const HttpResult r = post(QStringLiteral("sendOobCode"), {{QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET")},
                                                                 {QStringLiteral("email"), QStringLiteral("demo@ciravo.test")}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("email")).toString(), QStringLiteral("demo@ciravo.test"));
        // With protection off, an address without an account is reported as such. It is switched
        // only now, so the request above ran with protection on.
        m_server.admin("POST", QStringLiteral("/__admin/identity"), {{QStringLiteral("emailEnumerationProtection"), false}});
        QCOMPARE(post(QStringLiteral("sendOobCode"), {{QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET")},
                                                      {QStringLiteral("email"), QStringLiteral("ghost@ciravo.test")}})
                     .errorMessage(),
                 QStringLiteral("EMAIL_NOT_FOUND"));
    }

    void deletedAccountsAreGone()
    {
        const QString email = freshEmail();
        const HttpResult up = signUp(email, QStringLiteral("abcdef"));
        // As with update, the ID token alone says which account is meant.
        QCOMPARE(post(QStringLiteral("delete"), {{QStringLiteral("idToken"), up.json().value(QStringLiteral("idToken"))}}).status, 200);
        // Protection is on here, so a deleted account gets the same word as a wrong password; with
        // it off, an unknown address gives EMAIL_NOT_FOUND.
        QCOMPARE(signIn(email, QStringLiteral("abcdef")).errorMessage(), QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
        // The refresh token was issued before the deletion and has to stop working along with the
        // account.
        QCOMPARE(refresh(up.json().value(QStringLiteral("refreshToken")).toString()).status, 400);
    }

    void customTokensMustBeTheBackEnds()
    {
        // Two refusals are tested: a fixed token that did not come from this server, and below it
        // one that the server issued itself but for another purpose. Being issued by the server is
        // therefore not enough.
        const HttpResult r = post(QStringLiteral("signInWithCustomToken"),
                                  {{QStringLiteral("token"), QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJ1aWQiOiJ4In0.c2ln")},
                                   {QStringLiteral("returnSecureToken"), true}});
        QCOMPARE(r.status, 400);
        QVERIFY(r.errorMessage().startsWith(QLatin1String("INVALID_CUSTOM_TOKEN")));
        // An ID token is not a custom token.
        const HttpResult up = signUp(freshEmail(), QStringLiteral("abcdef"));
        QVERIFY(post(QStringLiteral("signInWithCustomToken"), {{QStringLiteral("token"), up.json().value(QStringLiteral("idToken"))}})
                    .errorMessage()
                    .startsWith(QLatin1String("INVALID_CUSTOM_TOKEN")));
    }

    void badBodiesAreRefused()
    {
        // Sent with httpCall because httpJson takes a QJsonObject and so could not produce broken
        // JSON.
        const HttpResult r = httpCall(m_nam, "POST", accounts(QStringLiteral("signUp")), "{not json",
                                      {{"Content-Type", "application/json"}});
        QCOMPARE(r.status, 400);
        // The route exists but takes no GET, so the answer is 405 and not 404.
        QCOMPARE(httpCall(m_nam, "GET", accounts(QStringLiteral("signUp"))).status, 405);
    }
};

// A QCoreApplication is enough here and supplies the event loop that httpCall's nested loop and
// the network manager depend on.
QTEST_GUILESS_MAIN(IdentityTest)
#include "IdentityTest.moc"
