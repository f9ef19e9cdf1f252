// The sign-in state machine: every page change, the validation order, and the error keys the
// development back end's answers lead to.

#include "core/services/AuthService.h"
#include "core/services/LoginCodeService.h"
#include "core/storage/TokenStorage.h"
#include "features/login/LoginNotifier.h"
#include "support/DevServer.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestSupport.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QSignalSpy>
#include <QTest>

using TestAwait::await;

namespace {
// The accounts differ in where initTestCase() registers them: the first at the back end, which
// leads to the one-time code page, the others at the identity service, which takes a password.
const QString kBackendEmail = QStringLiteral("code-user@ciravo.test");
const QString kPasswordEmail = QStringLiteral("pass-user@ciravo.test");
const QString kPassword = QStringLiteral("pass-word-77");
const QString kDisabledEmail = QStringLiteral("disabled@ciravo.test");
} // namespace

// The tests drive a LoginNotifier as the sign-in sheet would: set fields, submit, settle(), then
// compare the state and the number of successes. The server process and its switches are shared by
// all tests, while the container, the notifier and the counter are new for each one. A test that
// changes a server switch therefore has to set it back itself; only faults are cleared by init().
class LoginNotifierTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<TestContainer> m_container;
    std::unique_ptr<LoginNotifier> m_login;
    // Counts the calls of the success callback set in init(), so a test can tell one sign-in from
    // none or two.
    int m_successes = 0;

    LoginNotifier *login() { return m_login.get(); }
    const LoginState &state() { return m_login->state(); }
    // Waits for both kinds of request, sign-in and password reset. It passes at once when neither
    // flag is set, so it only works after a submit that has already raised its flag. A timeout
    // records a failure but returns only from settle(); the calling test goes on to its next line.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!state().isLoading && !state().isResetLoading, 10000); }
    // As the sheet's code boxes do: emptied, then typed digit by digit (the sixth submits).
    void typeCode(const QString &code)
    {
        // Emptying all boxes first keeps the code incomplete until the last digit. Typed over an
        // old code, it would be complete after every digit.
        for (int i = 0; i < code.size(); ++i)
            login()->setOtpDigit(i, QString());
        for (int i = 0; i < code.size(); ++i)
            login()->setOtpDigit(i, code.mid(i, 1));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_server.addBackendAccount(kBackendEmail);
        m_server.addIdentityUser(kPasswordEmail, kPassword);
        // The last argument makes the account a disabled one, which the identity service refuses
        // even with the right password.
        m_server.addIdentityUser(kDisabledEmail, kPassword, QString(), true);
    }

    void init()
    {
        m_container = std::make_unique<TestContainer>(m_server.settings());
        m_login = std::make_unique<LoginNotifier>((*m_container)->authService(), (*m_container)->loginCodeService(),
                                                  (*m_container)->tokenStorage());
        m_successes = 0;
        login()->setOnSuccess([this] { ++m_successes; });
        // Faults live in the server process and would otherwise reach into the next test, such as
        // the status 500 that anUnknownEmailLeadsToThePasswordPage() leaves behind.
        m_server.clearFaults();
    }

    void cleanup()
    {
        // The notifier was given services of the container, so it is destroyed before them.
        m_login.reset();
        m_container.reset();
    }

    // Every call here takes effect at once, so nothing waits. The steps build on each other: an
    // error is set on one page, and the next page change shows whether it goes or stays.
    void pageChangesClearTheirErrors()
    {
        QSignalSpy changed(login(), &LoginNotifier::stateChanged);
        login()->setDeviceCodeError(QStringLiteral("invalidCode"));
        QCOMPARE(state().deviceCodeError, QStringLiteral("invalidCode"));
        login()->goToDeviceCode();
        QCOMPARE(state().step, LoginStep::deviceCode);
        QVERIFY(!state().deviceCodeError);
        login()->submitPassword(); // empty password: an error, no request
        QCOMPARE(state().passwordError, QStringLiteral("enterPassword"));
        login()->goToRegister();
        QCOMPARE(state().step, LoginStep::registration);
        QVERIFY(!state().passwordError);
        login()->submitRegister();
        QCOMPARE(state().displayNameError, QStringLiteral("enterDisplayName"));
        login()->goToLogin();
        QCOMPARE(state().step, LoginStep::password);
        QCOMPARE(state().displayNameError, QStringLiteral("enterDisplayName")); // only the password error goes
        login()->goBackToEmail();
        QCOMPARE(state().step, LoginStep::email);
        QVERIFY(!state().displayNameError);
        login()->setLoading(true);
        QVERIFY(state().isLoading);
        login()->setDeviceCodeError(QStringLiteral("x"));
        // Setting an error also ends the loading state, so a failed sign-in cannot leave the page
        // busy.
        QVERIFY(!state().isLoading);
        login()->setEmail(QStringLiteral(" a@b "));
        QCOMPARE(state().email, QStringLiteral(" a@b ")); // kept as typed
        login()->reset();
        QCOMPARE(state().step, LoginStep::email);
        QCOMPARE(state().email, QString());
        // The code is always six boxes; after a reset they are six empty strings, not an empty
        // list.
        QCOMPARE(state().otp, QStringList(6, QString()));
        // One signal for each of the eleven calls above that change the state, the two refused
        // submits included. A step added to this test changes the number.
        QCOMPARE(changed.count(), 11);
        // The page's name is not the same as its enumerator.
        QCOMPARE(LoginNotifier::stepName(LoginStep::registration), QStringLiteral("register"));
    }

    // The checks run in the order name, e-mail, password, and the first failure wins. In the first
    // row all three are blank, yet only the name is reported; in the second the password is empty
    // too, but the e-mail comes first. A password needs at least six characters.
    void registrationChecksInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::newRow("blank name first") << "  " << "" << "" << "displayName" << "enterDisplayName";
        QTest::newRow("blank e-mail") << "An" << " " << "" << "email" << "enterEmail";
        QTest::newRow("no password") << "An" << "a@b.test" << "" << "password" << "enterPassword";
        QTest::newRow("five characters") << "An" << "a@b.test" << "12345" << "password" << "passwordMinLength";
        QTest::newRow("blanks count") << "An" << "a@b.test" << "  123" << "password" << "passwordMinLength";
    }

    void registrationChecksInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, field);
        QFETCH(QString, key);
        login()->goToRegister();
        login()->setDisplayName(name);
        login()->setEmail(email);
        login()->setPassword(password);
        login()->submitRegister();
        // These refusals are made locally, so the answer is there without settle().
        QVERIFY(!state().isLoading);
        // The property name is put together from the row, "email" giving "emailError". A name that
        // does not exist yields an invalid QVariant, whose empty string fails the comparison.
        const QVariant error = login()->property((field + QStringLiteral("Error")).toUtf8().constData());
        QCOMPARE(error.toString(), key);
    }

    // One notifier goes through two refusals and a success. The name and password stay in the
    // state between submits, so only the e-mail is changed.
    void registrationOutcomes()
    {
        login()->goToRegister();
        login()->setDisplayName(QStringLiteral("New One"));
        login()->setEmail(kPasswordEmail);
        login()->setPassword(QStringLiteral("123456")); // six characters are sent
        login()->submitRegister();
        QVERIFY(state().isLoading);
        settle();
        // The refusal concerns the e-mail, but the page shows the service's answers under the
        // password.
        QCOMPARE(state().passwordError, QStringLiteral("emailAlreadyInUse"));

        m_server.admin("POST", QStringLiteral("/__admin/identity"), {{QStringLiteral("signUpEnabled"), false}});
        login()->setEmail(QStringLiteral("fresh@ciravo.test"));
        login()->submitRegister();
        settle();
        QCOMPARE(state().passwordError, QStringLiteral("registerDisabled"));
        // Sign-up must be on again for the submit below and for later tests, as init() does not
        // restore it.
        m_server.admin("POST", QStringLiteral("/__admin/identity"), {{QStringLiteral("signUpEnabled"), true}});

        // The same address that was just refused is sent again, and the new attempt also clears
        // the old error.
        login()->submitRegister();
        settle();
        QVERIFY(!state().passwordError);
        QCOMPARE(m_successes, 1);
        QVERIFY(await((*m_container)->tokenStorage()->getToken()));
    }

    void anUnknownEmailLeadsToThePasswordPage()
    {
        login()->setEmail(QStringLiteral("nobody@ciravo.test"));
        login()->submitEmail();
        QVERIFY(state().isLoading);
        settle();
        // An address the back end does not know is not an error; the user is asked for a password
        // instead.
        QCOMPARE(state().step, LoginStep::password);
        QVERIFY(!state().emailError);

        login()->goBackToEmail();
        // With status 500 the notifier cannot tell which page comes next, so it has to stay on the
        // e-mail page.
        m_server.addFault({{QStringLiteral("path"), QStringLiteral("/backend/auth/check-email")}, {QStringLiteral("status"), 500}});
        login()->submitEmail();
        settle();
        QCOMPARE(state().step, LoginStep::email);
        QCOMPARE(state().emailError, QStringLiteral("somethingWentWrong"));
    }

    void theSixthDigitSubmitsTheCode()
    {
        login()->setEmail(kBackendEmail);
        login()->submitEmail();
        settle();
        QCOMPARE(state().step, LoginStep::otp);
        const QString right = m_server.lastOtp(kBackendEmail);
        // The wrong code must differ from the issued one, whatever that is: if 999999 was issued,
        // 999998 is typed.
        const QString wrong = right == QLatin1String("999999") ? QStringLiteral("999998") : QStringLiteral("999999");
        typeCode(wrong);
        // Nothing calls a submit method here; the sixth digit starts the request.
        QTRY_COMPARE_WITH_TIMEOUT(state().otpError, QStringLiteral("otpIncorrect"), 10000);
        QVERIFY(!state().isLoading);
        QCOMPARE(state().otp.join(QString()), wrong); // the digits stay as typed
        QCOMPARE(m_successes, 0);

        typeCode(right);
        QVERIFY(!state().otpError); // cleared by typing
        QTRY_COMPARE_WITH_TIMEOUT(m_successes, 1, 10000);
        settle();
        // Signing in with the one-time code stores an origin, unlike the device code path in
        // deviceCodeSignIn().
        QCOMPARE(await((*m_container)->tokenStorage()->getLoginOrigin()), QStringLiteral("nimbra"));
    }

    // Six digits pasted over boxes that are already full: every digit leaves the code complete, and
    // still only one request goes out.
    void aPasteOverAFullCodeSubmitsOnce()
    {
        login()->setEmail(kBackendEmail);
        login()->submitEmail();
        settle();
        // The refused code stays in the boxes, which gives the full code to paste over.
        typeCode(QStringLiteral("000000"));
        QTRY_COMPARE_WITH_TIMEOUT(state().otpError, QStringLiteral("otpIncorrect"), 10000);
        // Drops the request of the refused attempt, so that the count below covers the paste
        // alone.
        m_server.clearRequests();
        const QString right = m_server.lastOtp(kBackendEmail);
        // Unlike typeCode() this does not empty the boxes. Pasting 123456 over 000000 passes
        // through 100000, 120000 and so on, each six digits long. Since the single request signs
        // in, it must carry the final code and not one of these.
        for (int i = 0; i < right.size(); ++i)
            login()->setOtpDigit(i, right.mid(i, 1));
        QTRY_COMPARE_WITH_TIMEOUT(m_successes, 1, 10000);
        settle();
        QCOMPARE(m_server.requests(QStringLiteral("/backend/auth/verify-otp")).size(), 1);
    }

    // An empty key stands for success: no error and one call of the success callback.
    void passwordRefusalsAndSuccess_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("key");
        QTest::newRow("wrong password") << kPasswordEmail << "nope-nope" << "wrongPasswordOrUnregistered";
        QTest::newRow("disabled account") << kDisabledEmail << kPassword << "userDisabled";
        QTest::newRow("invalid e-mail") << "not-an-email" << kPassword << "invalidEmail";
        QTest::newRow("signed in") << kPasswordEmail << kPassword << "";
    }

    void passwordRefusalsAndSuccess()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, key);
        login()->setEmail(email);
        login()->setPassword(password);
        login()->submitPassword();
        settle();
        // An absent error becomes an empty string, which matches the empty key of the successful
        // row.
        QCOMPARE(state().passwordError.value_or(QString()), key);
        QCOMPARE(m_successes, key.isEmpty() ? 1 : 0);
    }

    // Identity-service answers that are not among the named refusals, and a service that cannot be
    // reached, lead to the general keys of each page.
    void otherAnswersLeadToTheGeneralKeys_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<int>("status"); // 0: nothing listens at the service's address
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");
        // Builds the JSON error body of the identity service; the notifier's key depends on the
        // message in it.
        auto refusal = [](const char *message) {
            return QByteArray("{\"error\":{\"code\":400,\"message\":\"") + message + "\"}}";
        };
        const QByteArray page = "<html><body>Service unavailable</body></html>";
        // An answer that cannot be read gives the general key of the page, loginFailed or
        // registerFailed. No answer at all gives somethingWentWrong on both pages.
        QTest::newRow("sign-in, a page that is not JSON") << false << 503 << page << "loginFailed";
        QTest::newRow("sign-in, another refusal") << false << 400 << refusal("TOO_MANY_ATTEMPTS_TRY_LATER") << "loginFailed";
        QTest::newRow("sign-in, unreachable") << false << 0 << QByteArray() << "somethingWentWrong";
        QTest::newRow("register, a page that is not JSON") << true << 503 << page << "registerFailed";
        QTest::newRow("register, invalid e-mail") << true << 400 << refusal("INVALID_EMAIL") << "invalidEmail";
        // The service adds an explanation after the code word, so the refusal has to be recognised
        // without comparing the whole message.
        QTest::newRow("register, weak password")
            << true << 400 << refusal("WEAK_PASSWORD : Password should be at least 6 characters") << "weakPassword";
        QTest::newRow("register, another refusal") << true << 400 << refusal("TOO_MANY_ATTEMPTS_TRY_LATER") << "registerFailed";
        QTest::newRow("register, unreachable") << true << 0 << QByteArray() << "somethingWentWrong";
    }

    void otherAnswersLeadToTheGeneralKeys()
    {
        QFETCH(bool, registering);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, key);
        // The development server is replaced by a scripted one for the identity service only,
        // which takes separate settings, a separate container and a separate notifier; the members
        // from init() stay unused here.
        ScriptedHttpServer identity;
        identity.onRequest([&](ScriptedHttpServer::Exchange &x) {
            // The content type follows the body: JSON when it starts with a brace, otherwise HTML.
            x.reply(status, body, body.startsWith('{') ? "application/json" : "text/html");
        });
        AppSettings settings = m_server.settings();
        // For status 0 the address is port 1 of the local machine, where the connection is
        // expected to fail.
        settings.identityBaseUrl = status ? identity.baseUrl() : QStringLiteral("http://127.0.0.1:1");
        TestContainer container(settings);
        LoginNotifier notifier(container->authService(), container->loginCodeService(), container->tokenStorage());
        int successes = 0;
        notifier.setOnSuccess([&] { ++successes; });
        if (registering) {
            notifier.goToRegister();
            notifier.setDisplayName(QStringLiteral("New One"));
        }
        notifier.setEmail(QStringLiteral("someone@ciravo.test"));
        notifier.setPassword(QStringLiteral("long-enough-1"));
        registering ? notifier.submitRegister() : notifier.submitPassword();
        QTRY_VERIFY_WITH_TIMEOUT(!notifier.state().isLoading, 10000);
        QCOMPARE(notifier.state().passwordError.value_or(QString()), key);
        QCOMPARE(successes, 0);
        // A refusal is not retried, even after a 503: exactly one request arrives. In the
        // unreachable rows the scripted server must see none.
        QCOMPARE(identity.requests().size(), status ? 1 : 0);
    }

    void anUnknownAccountIsNamedWhenTheServiceSaysSo()
    {
        // With the protection on, an unknown account and a wrong password share one answer,
        // wrongPasswordOrUnregistered. Switched off, the service names the unknown account, and
        // the notifier has a key of its own for it.
        m_server.admin("POST", QStringLiteral("/__admin/identity"), {{QStringLiteral("emailEnumerationProtection"), false}});
        login()->setEmail(QStringLiteral("unknown@ciravo.test"));
        login()->setPassword(QStringLiteral("whatever1"));
        login()->submitPassword();
        settle();
        QCOMPARE(state().passwordError, QStringLiteral("accountNotFound"));
        // Back to the setting the other tests expect.
        m_server.admin("POST", QStringLiteral("/__admin/identity"), {{QStringLiteral("emailEnumerationProtection"), true}});
    }

    void passwordReset()
    {
        login()->setEmail(QStringLiteral("   "));
        login()->sendPasswordReset();
        // A blank address is refused locally, so the error is there without waiting.
        QCOMPARE(state().resetError, QStringLiteral("enterEmail"));
        // setEmail() keeps the blanks as typed, so they have to be dropped on the way to the
        // service for this request to succeed.
        login()->setEmail(QStringLiteral(" ") + kPasswordEmail + QStringLiteral(" "));
        login()->sendPasswordReset();
        // The reset has its own loading flag, apart from isLoading, which is why settle() watches
        // both.
        QVERIFY(state().isResetLoading);
        settle();
        QVERIFY(!state().resetError); // sent
        login()->setEmail(QStringLiteral("bad address"));
        login()->sendPasswordReset();
        settle();
        QCOMPARE(state().resetError, QStringLiteral("INVALID_EMAIL")); // the service's own message
    }

    void deviceCodeSignIn()
    {
        login()->goToDeviceCode();
        // This code was never issued, so consuming it finds nothing.
        login()->submitDeviceCode(QStringLiteral("QQQQ"));
        settle();
        QCOMPARE(state().deviceCodeError, QStringLiteral("invalidCode"));

        // A signed-in device issues a code.
        TestContainer phone(m_server.settings());
        await(phone->authService()->loginWithFirebase(kPasswordEmail, kPassword));
        // The second container plays the signed-in device. It publishes its token and refresh
        // token under the code, and the dereference relies on the sign-in above having stored a
        // token.
        const QString code = await(phone->loginCodeService()->generateCode(*await(phone->tokenStorage()->getToken()),
                                                                           await(phone->tokenStorage()->getRefreshToken())));
        login()->submitDeviceCode(code);
        QVERIFY(state().isLoading);
        settle();
        QCOMPARE(m_successes, 1);
        // Both devices now hold the same token; the code hands over the existing session.
        QCOMPARE(await((*m_container)->tokenStorage()->getToken()), await(phone->tokenStorage()->getToken()));
        QVERIFY(await((*m_container)->tokenStorage()->getRefreshToken()));
        QCOMPARE(await((*m_container)->tokenStorage()->getLoginOrigin()), std::nullopt); // no origin on this path
    }
};

// The tests need an event loop for requests and timers but no windows, so a core application is
// enough.
QTEST_GUILESS_MAIN(LoginNotifierTest)
#include "LoginNotifierTest.moc"
