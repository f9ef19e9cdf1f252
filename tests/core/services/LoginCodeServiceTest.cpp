// Device login codes against the development back end: the code, the document it writes, the token
// exchange for a back-end session, and consumption once, not twice, not after expiry.

#include "core/net/ApiClient.h"
#include "core/services/AuthService.h"
#include "core/services/LoginCodeService.h"
#include "core/services/ServiceError.h"
#include "core/storage/TokenStorage.h"
#include "support/CloudDocuments.h"
#include "support/DevServer.h"
#include "support/TestSupport.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QHash>
#include <QTest>

using TestAwait::await;

namespace {
const QString kEmail = QStringLiteral("codes@ciravo.test");
const QString kPassword = QStringLiteral("codes-pass-5512");
} // namespace

// One server process serves all tests, while the container and the log capture are new for each. A
// code lives as a document under "loginCodes/", so the tests read and write that document directly
// to see what generateCode() and consumeCode() leave behind.
class LoginCodeServiceTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<TestContainer> m_container;
    std::unique_ptr<LogCapture> m_log;

    LoginCodeService *codes() { return (*m_container)->loginCodeService(); }
    TokenStorage *tokens() { return (*m_container)->tokenStorage(); }
    // Gives the whole answer and not just the document, because tests also check the status: 200
    // while the document exists, 404 once it is deleted.
    DevServerProcess::Answer codeDocument(const QString &code)
    {
        return CloudDocuments(m_server, QString(), QString()).get(QStringLiteral("loginCodes/") + code);
    }
    QJsonObject codeFields(const QString &code) { return codeDocument(code).json().value(QStringLiteral("fields")).toObject(); }
    // Unwraps one typed value, for example {"stringValue":"x"} to x. A missing field and a field
    // stored under another type both give an empty string, so a caller that must tell them apart
    // has to look at the fields itself.
    static QString text(const QJsonObject &fields, const char *key, const char *type = "stringValue")
    {
        return fields.value(QLatin1String(key)).toObject().value(QLatin1String(type)).toString();
    }
    // Signs in with the password and answers (session token, refresh token).
    std::pair<QString, QString> passwordSession()
    {
        await((*m_container)->authService()->loginWithFirebase(kEmail, kPassword));
        // Both optionals are dereferenced unchecked, which relies on the sign-in above having
        // stored the two tokens before its result arrives.
        return {*await(tokens()->getToken()), *await(tokens()->getRefreshToken())};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_server.addIdentityUser(kEmail, kPassword);
    }

    void init()
    {
        // The capture starts before the container, so that lines logged while the services are
        // built are caught as well.
        m_log = std::make_unique<LogCapture>();
        m_container = std::make_unique<TestContainer>(m_server.settings());
        m_server.clearRequests();
    }

    void cleanup()
    {
        // The container goes first, so lines logged during its shutdown still reach the capture
        // and are searched for the password too.
        m_container.reset();
        QVERIFY(!m_log->contains(kPassword));
        m_log.reset();
    }

    void codesUseTheAlphabetEvenly()
    {
        QHash<QChar, int> counts;
        for (int i = 0; i < 2000; ++i) {
            const QString code = LoginCodeService::_randomCode();
            QCOMPARE(code.size(), 4);
            for (QChar c : code) {
                QVERIFY2(LoginCodeService::kAlphabet.contains(c), qPrintable(code));
                ++counts[c];
            }
        }
        // Only characters that were drawn have an entry, so this check is what catches one that
        // never comes up; the loop below would not see it.
        QCOMPARE(counts.size(), 32);
        // 8000 characters: about 250 of each. A fair draw strays by more than 100 about once in a
        // billion runs; a draw that favours some characters strays far more.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QVERIFY2(it.value() > 150 && it.value() < 350, qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(it.value())));
    }

    void inputIsNormalised_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code");
        // Input is put in capitals and stripped of blanks and punctuation, so "  ab-c2 " and
        // "ABC2" name the same code.
        QTest::newRow("blanks, case, punctuation") << "  ab-c2 " << "ABC2";
        QTest::newRow("inner blank") << "x y 9 z" << "XY9Z";
        // The result is not cut to the length of a code. Five characters stay five, and it is left
        // to consumeCode() to refuse them.
        QTest::newRow("five significant") << "ABCDE" << "ABCDE";
        // A letter outside the plain alphabet is dropped, not turned into its base letter: the Ä
        // does not become an A.
        QTest::newRow("letters outside A-Z") << "ÄBC2" << "BC2";
    }

    void inputIsNormalised()
    {
        QFETCH(QString, input);
        QFETCH(QString, code);
        QCOMPARE(LoginCodeService::normalizedCode(input), code);
    }

    void aCodeOfTheWrongLengthAsksNobody()
    {
        QVERIFY(!await(codes()->consumeCode(QStringLiteral("ABCDE"))));
        // The length counts after normalising: "A-B" has three characters as typed but only two
        // that matter.
        QVERIFY(!await(codes()->consumeCode(QStringLiteral("A-B"))));
        // No request to the document database at all shows that the length is checked before
        // anything is looked up.
        QCOMPARE(m_server.requests(QStringLiteral("/firestore")).size(), 0);
    }

    void aCodeHandsTheSessionOverOnce()
    {
        const auto [session, refresh] = passwordSession();
        // Shortens the wait between use and deletion to 300 ms, so that the test can see the
        // document disappear.
        codes()->setDeleteAfterUse(std::chrono::milliseconds(300));
        // One second of slack at the lower end of the check on the creation time.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const QString code = await(codes()->generateCode(session, refresh));
        QCOMPARE(code.size(), 4);

        const QJsonObject fields = codeFields(code);
        QCOMPARE(text(fields, "idToken"), session);
        QCOMPARE(text(fields, "refreshToken"), refresh);
        QVERIFY(!text(fields, "uid").isEmpty());
        QCOMPARE(text(fields, "email"), kEmail);
        const QDateTime created = QDateTime::fromString(text(fields, "createdAt", "timestampValue"), Qt::ISODateWithMs);
        const QDateTime expires = QDateTime::fromString(text(fields, "expiresAt", "timestampValue"), Qt::ISODateWithMs);
        QVERIFY(created >= before && created <= QDateTime::currentDateTimeUtc());
        // A code is valid for 300 seconds, five minutes, counted from its own creation time and
        // not from the moment of this check.
        QCOMPARE(created.secsTo(expires), 300);
        QCOMPARE(fields.value(QStringLiteral("used")).toObject().value(QStringLiteral("booleanValue")), QJsonValue(false));

        // Another device (with no session at all) takes it, typed loosely.
        TestContainer other(m_server.settings());
        // The delay belongs to each service object, and the device that consumes the code is the
        // one that deletes it, so it is set again here.
        other->loginCodeService()->setDeleteAfterUse(std::chrono::milliseconds(300));
        const auto consumed = await(other->loginCodeService()->consumeCode(QStringLiteral(" ") + code.toLower() + QStringLiteral(" ")));
        QVERIFY(consumed);
        QCOMPARE(consumed->idToken, session);
        QCOMPARE(consumed->refreshToken, refresh);
        // The document is marked at once and deleted later. This read has to come within the 300
        // ms, as afterwards there is no field left to look at.
        QCOMPARE(codeFields(code).value(QStringLiteral("used")).toObject().value(QStringLiteral("booleanValue")), QJsonValue(true));

        QVERIFY(!await(other->loginCodeService()->consumeCode(code))); // used
        // QTRY_COMPARE keeps the event loop running while it waits, which the delayed deletion
        // needs in order to happen.
        QTRY_COMPARE_WITH_TIMEOUT(codeDocument(code).status, 404, 5000); // deleted after the delay
        // A deleted code gives the same empty result as a used one, so the caller cannot tell the
        // two apart.
        QVERIFY(!await(other->loginCodeService()->consumeCode(code)));
        // The capture covers both containers, so neither the device that made the code nor the one
        // that took it may have logged it or a token.
        for (const QString &secret : {code, session, refresh})
            QVERIFY2(!m_log->contains(secret), "a code or token reached the log");
    }

    void aBackEndSessionIsTradedForTheWrite()
    {
        const QString email = QStringLiteral("otp-codes@ciravo.test");
        m_server.addBackendAccount(email);
        ApiClient *api = (*m_container)->apiClient();
        // checkEmail() has to come first: it starts the sign-in, and verifyOtp() completes it with
        // the one-time code that the server holds for the address.
        await(api->checkEmail(email));
        const QString session = await(api->verifyOtp(email, m_server.lastOtp(email), QStringLiteral("device-a")));
        await(tokens()->saveToken(session));
        // The sign-in requests are dropped, so that the counts below cover generateCode() alone.
        m_server.clearRequests();

        const QString code = await(codes()->generateCode(session, std::nullopt));
        // The back-end session cannot write the document itself. It is traded for a custom token,
        // and that one for an ID token at the identity service, each with a single request.
        QCOMPARE(m_server.requests(QStringLiteral("/backend/auth/firebase-token")).size(), 1);
        QCOMPARE(m_server.requests(QStringLiteral("/identity/v1/accounts:signInWithCustomToken")).size(), 1);
        QVERIFY(m_log->contains(QStringLiteral("[LoginCode] Successfully obtained Firebase ID Token for Firestore write")));
        const QJsonObject fields = codeFields(code);
        QCOMPARE(text(fields, "idToken"), session); // the session itself is handed over
        // Without a refresh token the field is left out and not written empty, since a reader
        // refuses a code document with an empty one.
        QVERIFY(!fields.contains(QStringLiteral("refreshToken")));
        const auto consumed = await(codes()->consumeCode(code));
        QVERIFY(consumed);
        QVERIFY(!consumed->refreshToken);
    }

    void tokensWithoutAUserAreRefused()
    {
        try {
            // The text splits at its dot into two parts where a JWT has three. The "length=2" in
            // the log line counts those parts, not the nine characters.
            await(codes()->generateCode(QStringLiteral("two.parts"), std::nullopt));
            // Without this line the test would pass when nothing is thrown at all, because the
            // checks stand in the catch block.
            QFAIL("no exception");
        } catch (const ServiceError &e) {
            QCOMPARE(e.message(), QStringLiteral("Không thể xác thực người dùng từ token"));
        }
        QVERIFY(m_log->contains(QStringLiteral("[LoginCode] Token is not a 3-part JWT: length=2")));

        // A token that names only an e-mail is that user, but a forged one cannot write.
        const QString forged = TestTokens::jwt({{QStringLiteral("email"), QStringLiteral("x@y.test")}});
        try {
            await(codes()->generateCode(forged, std::nullopt));
            QFAIL("no exception");
        } catch (const ServiceError &e) {
            // The program reads the payload without checking the signature, so the refusal comes
            // from the server. The prefix "40" accepts any status from 400 to 409.
            QVERIFY2(e.message().startsWith(QStringLiteral("Không thể tạo login code: 40")), qPrintable(e.message()));
        }
        QVERIFY(m_log->contains(QStringLiteral("[LoginCode] Decoded JWT payload: uid=x@y.test, email=x@y.test")));
    }

    void anExpiredCodeIsDeletedByItsReader()
    {
        // The documents in this test are written past the service, under a real user, because
        // generateCode() gives no way to make a code that has already expired.
        const CloudDocuments docs = CloudDocuments::signIn(m_server, kEmail, kPassword);
        // One second in the past is enough to count as expired.
        const QString expiredAt = QDateTime::currentDateTimeUtc().addSecs(-1).toString(Qt::ISODateWithMs);
        docs.patch(QStringLiteral("loginCodes/EXP2"),
                   {{QStringLiteral("idToken"), stringValue(docs.idToken())},
                    {QStringLiteral("uid"), stringValue(docs.uid())},
                    {QStringLiteral("expiresAt"), QJsonObject{{QStringLiteral("timestampValue"), expiredAt}}},
                    {QStringLiteral("used"), QJsonObject{{QStringLiteral("booleanValue"), false}}}});
        // Makes sure that the document was there before; otherwise the 404 below would also be met
        // by a write that never succeeded.
        QCOMPARE(codeDocument(QStringLiteral("EXP2")).status, 200);
        // Typed in small letters, so the reader has to normalise the code to EXP2 before it finds
        // the document it then deletes.
        QVERIFY(!await(codes()->consumeCode(QStringLiteral("exp2"))));
        QCOMPARE(codeDocument(QStringLiteral("EXP2")).status, 404);

        // A document without an expiry is refused and left alone.
        docs.patch(QStringLiteral("loginCodes/NOEX"), {{QStringLiteral("idToken"), stringValue(docs.idToken())},
                                                       {QStringLiteral("uid"), stringValue(docs.uid())}});
        QVERIFY(!await(codes()->consumeCode(QStringLiteral("NOEX"))));
        QCOMPARE(codeDocument(QStringLiteral("NOEX")).status, 200);
        QVERIFY(!await(codes()->consumeCode(QStringLiteral("ZZZ9")))); // none at all
    }

    // A code document that is out of form in any field never signs in, and is not marked used
    // either; the same document in form does. (The development back end checks who writes a code;
    // the program does not count on every back end doing so.)
    void malformedCodeDocumentsNeverSignIn_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value"); // undefined: the field is left out
        // A typed string that is neither a token nor a time. Inside this method the name hides the
        // class's text() helper.
        const QJsonObject text{{QStringLiteral("stringValue"), QStringLiteral("x")}};
        // The control row: with no field name the document stays as it is and must sign in. If it
        // did not, the refusals in the other rows would prove nothing.
        QTest::newRow("in form") << QString() << QJsonValue();
        // The token is well formed but names a different user from the document's uid field, so
        // the two have to be compared.
        QTest::newRow("idToken of another user") << "idToken" << QJsonValue(stringValue(TestTokens::validJwt(QStringLiteral("someone-else"))));
        QTest::newRow("idToken not a token") << "idToken" << QJsonValue(text);
        QTest::newRow("idToken missing") << "idToken" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("idToken a number") << "idToken" << QJsonValue(QJsonObject{{QStringLiteral("integerValue"), QStringLiteral("7")}});
        // The text "false" must not pass for the boolean false; the field has to have the right
        // type as well as the right meaning.
        QTest::newRow("used as text") << "used" << QJsonValue(QJsonObject{{QStringLiteral("stringValue"), QStringLiteral("false")}});
        QTest::newRow("used missing") << "used" << QJsonValue(QJsonValue::Undefined);
        // An expiry in the future is not enough. generateCode() gives five minutes, and a document
        // that claims 365 days is refused.
        QTest::newRow("lives a year") << "expiresAt"
                                      << QJsonValue(QJsonObject{{QStringLiteral("timestampValue"),
                                                                 QDateTime::currentDateTimeUtc().addDays(365).toString(Qt::ISODateWithMs)}});
        QTest::newRow("expiresAt as text") << "expiresAt" << QJsonValue(text);
        QTest::newRow("refreshToken empty") << "refreshToken" << QJsonValue(QJsonObject{{QStringLiteral("stringValue"), QString()}});
        QTest::newRow("refreshToken a map") << "refreshToken" << QJsonValue(QJsonObject{{QStringLiteral("mapValue"), QJsonObject{}}});
        // The e-mail address is not needed to sign in, yet a wrong type in it is enough to refuse
        // the whole document.
        QTest::newRow("email a number") << "email" << QJsonValue(QJsonObject{{QStringLiteral("integerValue"), QStringLiteral("1")}});
    }
    void malformedCodeDocumentsNeverSignIn()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        const CloudDocuments docs = CloudDocuments::signIn(m_server, kEmail, kPassword);
        const QString code = QStringLiteral("MFZ2");
        // Starts from a document that is valid in every field, with an expiry 200 seconds ahead,
        // inside the five minutes. Each row then spoils one field, so a refusal can be put down to
        // that field.
        QJsonObject fields{
            {QStringLiteral("idToken"), stringValue(docs.idToken())},
            {QStringLiteral("refreshToken"), stringValue(QStringLiteral("refresh-x9"))},
            {QStringLiteral("uid"), stringValue(docs.uid())},
            {QStringLiteral("email"), stringValue(kEmail)},
            {QStringLiteral("expiresAt"), QJsonObject{{QStringLiteral("timestampValue"),
                                                       QDateTime::currentDateTimeUtc().addSecs(200).toString(Qt::ISODateWithMs)}}},
            {QStringLiteral("used"), QJsonObject{{QStringLiteral("booleanValue"), false}}}};
        // An undefined value stands for a missing field. The control row carries a null value and
        // an empty name, so it meets neither branch and nothing changes.
        if (value.isUndefined() && !field.isEmpty())
            fields.remove(field);
        else if (!field.isEmpty())
            fields.insert(field, value);
        docs.remove(QStringLiteral("loginCodes/") + code); // the document of an earlier row
        // The write has to succeed, since a document that is not there would be refused as well
        // and a malformed row would pass for the wrong reason.
        QCOMPARE(docs.patch(QStringLiteral("loginCodes/") + code, fields).status, 200);

        const auto consumed = await(codes()->consumeCode(code));
        if (field.isEmpty()) {
            // For the control row both tokens must arrive exactly as written, and the return keeps
            // it away from the checks for refused documents.
            QVERIFY(consumed);
            QCOMPARE(consumed->idToken, docs.idToken());
            QCOMPARE(consumed->refreshToken, QStringLiteral("refresh-x9"));
            return;
        }
        QVERIFY(!consumed);
        QCOMPARE(text(codeFields(code), "used", "booleanValue"), QString()); // never marked used
    }
};

QTEST_GUILESS_MAIN(LoginCodeServiceTest)
#include "LoginCodeServiceTest.moc"
