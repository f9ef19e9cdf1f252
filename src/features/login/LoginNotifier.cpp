/*
 * Drives the sign-in pages: setters and submit calls change one LoginState through update, which
 * signals the screen. Each submit call starts a coroutine that turns loading on, awaits a service
 * and then either moves on or stores an error key. The paths that sign a user in end in succeed,
 * which runs the installed callback before the signal. Since the sheet may close during a wait,
 * the coroutines hold a QPointer to the notifier and check it before touching members again.
 */
#include "features/login/LoginNotifier.h"

#include "core/services/AuthService.h"
#include "core/services/LoginCodeService.h"
#include "core/storage/TokenStorage.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcLogin, "ciravo.login")

namespace {

// No error becomes an invalid QVariant, which QML sees as undefined, so a page can tell it from a
// text.
QVariant errorValue(const std::optional<QString> &error)
{
    return error ? QVariant(*error) : QVariant();
}

// Maps the code of an AuthException to the key the password page shows. Two codes share one key,
// and an unlisted code such as "too-many-requests" falls through to "loginFailed".
QString passwordErrorFor(const QString &code)
{
    if (code == QLatin1String("wrong-password") || code == QLatin1String("invalid-credential"))
        return QStringLiteral("wrongPasswordOrUnregistered");
    if (code == QLatin1String("user-not-found"))
        return QStringLiteral("accountNotFound");
    if (code == QLatin1String("invalid-email"))
        return QStringLiteral("invalidEmail");
    if (code == QLatin1String("user-disabled"))
        return QStringLiteral("userDisabled");
    return QStringLiteral("loginFailed");
}

// The same mapping for registration, with its own fallback key. Codes that mean something
// different here, such as "weak-password", are why the two tables are separate.
QString registerErrorFor(const QString &code)
{
    if (code == QLatin1String("email-already-in-use"))
        return QStringLiteral("emailAlreadyInUse");
    if (code == QLatin1String("invalid-email"))
        return QStringLiteral("invalidEmail");
    if (code == QLatin1String("weak-password"))
        return QStringLiteral("weakPassword");
    if (code == QLatin1String("operation-not-allowed"))
        return QStringLiteral("registerDisabled");
    return QStringLiteral("registerFailed");
}

const QString kSomethingWentWrong = QStringLiteral("somethingWentWrong");

} // namespace

LoginNotifier::LoginNotifier(AuthService *auth, LoginCodeService *loginCodes, TokenStorage *tokens, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_loginCodes(loginCodes)
    , m_tokens(tokens)
{
}

// These strings are what QML compares the step with, so renaming one breaks the pages.
// Registration is called "register", unlike its enum name.
QString LoginNotifier::stepName(LoginStep step)
{
    switch (step) {
    case LoginStep::email:
        return QStringLiteral("email");
    case LoginStep::otp:
        return QStringLiteral("otp");
    case LoginStep::password:
        return QStringLiteral("password");
    case LoginStep::registration:
        return QStringLiteral("register");
    case LoginStep::deviceCode:
        // Leaves the switch for the shared return below, which also gives the function a result
        // for a value outside the enum.
        break;
    }
    return QStringLiteral("deviceCode");
}

// The common way to change the state: the new state is complete before the signal goes out, so
// listeners never see half a change. Errors are removed by their own clear flags.
void LoginNotifier::update(const LoginState::Changes &changes)
{
    m_state = m_state.copyWith(changes);
    Q_EMIT stateChanged();
}

// Callers turn loading off first, so the callback and the listeners of succeeded find a state at
// rest.
void LoginNotifier::succeed()
{
    if (m_onSuccess)
        m_onSuccess();
    Q_EMIT succeeded();
}

// Typing removes the error of the field being edited, as do the two setters below; errors of other
// fields are left out of the change.
void LoginNotifier::setEmail(const QString &value)
{
    update({.email = value, .clearEmailError = true});
}

void LoginNotifier::setPassword(const QString &value)
{
    update({.password = value, .clearPasswordError = true});
}

void LoginNotifier::setDisplayName(const QString &value)
{
    update({.displayName = value, .clearDisplayNameError = true});
}

void LoginNotifier::setOtpDigit(int index, const QString &digit)
{
    // The number of boxes comes from the state's list; an index outside it is ignored, as
    // otherwise the write below would run past the end.
    if (index < 0 || index >= m_state.otp.size())
        return;
    QStringList otp = m_state.otp;
    otp[index] = digit;
    update({.otp = otp, .clearOtpError = true});
    const bool complete = std::all_of(otp.cbegin(), otp.cend(), [](const QString &d) { return !d.isEmpty(); });
    // A paste over full boxes sets several digits in a row, each leaving the code complete: they
    // share one submission.
    if (complete && !m_otpSubmitQueued) {
        m_otpSubmitQueued = true;
        // The zero timer fires once control is back in the event loop, after the whole paste. With
        // four boxes holding 1111 and 2345 pasted, the first digit gives 2111 and queues the
        // submission, the next three find the flag set, and submitOtp then reads 2345. The timer
        // is bound to this object, so it does not fire after destruction.
        QTimer::singleShot(0, this, [this] {
            // Cleared before submitting, so that a digit corrected later can queue a new attempt.
            m_otpSubmitQueued = false;
            submitOtp();
        });
    }
}

void LoginNotifier::submitEmail()
{
    runSubmitEmail();
}

// Decides the next page by the outcome of the check: success leads to the one-time code, an
// unknown address to the password page, and any other failure stays here with an error.
QCoro::Task<> LoginNotifier::runSubmitEmail()
{
    QPointer<LoginNotifier> self(this);
    update({.isLoading = true, .clearEmailError = true});
    try {
        co_await m_auth->checkEmail(m_state.email);
        if (self)
            update({.step = LoginStep::otp, .isLoading = false});
    } catch (const EmailNotFoundException &) {
        if (self)
            update({.step = LoginStep::password, .isLoading = false, .clearEmailError = true});
    } catch (const std::exception &) {
        if (self)
            update({.isLoading = false, .emailError = kSomethingWentWrong});
    }
}

void LoginNotifier::submitOtp()
{
    runSubmitOtp();
}

QCoro::Task<> LoginNotifier::runSubmitOtp()
{
    QPointer<LoginNotifier> self(this);
    update({.isLoading = true, .clearOtpError = true});
    try {
        // The boxes are joined in order into one code: "1", "2", "3" become "123".
        co_await m_auth->login(m_state.email, m_state.otp.join(QString()));
        if (!self)
            co_return;
        // Loading ends before succeed, because the callback may close the sheet.
        update({.isLoading = false});
        succeed();
    } catch (const OtpInvalidException &) {
        if (self)
            update({.isLoading = false, .otpError = QStringLiteral("otpIncorrect")});
    } catch (const std::exception &) {
        if (self)
            update({.isLoading = false, .otpError = kSomethingWentWrong});
    }
}

void LoginNotifier::submitPassword()
{
    runSubmitPassword();
}

QCoro::Task<> LoginNotifier::runSubmitPassword()
{
    QPointer<LoginNotifier> self(this);
    // Checked before loading is turned on, so an empty password costs no request and leaves the
    // loading flag alone.
    if (m_state.password.isEmpty()) {
        update({.passwordError = QStringLiteral("enterPassword")});
        co_return;
    }
    update({.isLoading = true, .clearPasswordError = true});
    try {
        co_await m_auth->loginWithFirebase(m_state.email, m_state.password);
        if (!self)
            co_return;
        update({.isLoading = false});
        succeed();
    } catch (const AuthException &e) {
        // The service's code is translated to a key here; failures without such a code get the
        // general key below.
        if (self)
            update({.isLoading = false, .passwordError = passwordErrorFor(e.code())});
    } catch (const std::exception &) {
        if (self)
            update({.isLoading = false, .passwordError = kSomethingWentWrong});
    }
}

void LoginNotifier::submitRegister()
{
    runSubmitRegister();
}

// The local checks run from top to bottom and stop at the first failure, so one call reports one
// field. Loading starts after all of them have passed.
QCoro::Task<> LoginNotifier::runSubmitRegister()
{
    QPointer<LoginNotifier> self(this);
    // Trimming is for the check alone, so a name of spaces counts as empty; the name is passed on
    // as typed.
    if (m_state.displayName.trimmed().isEmpty()) {
        update({.displayNameError = QStringLiteral("enterDisplayName")});
        co_return;
    }
    if (m_state.email.trimmed().isEmpty()) {
        update({.emailError = QStringLiteral("enterEmail")});
        co_return;
    }
    if (m_state.password.isEmpty()) {
        update({.passwordError = QStringLiteral("enterPassword")});
        co_return;
    }
    // QString counts UTF-16 units: "abcde" has 5 and is refused, "abcdef" has 6 and passes.
    if (m_state.password.size() < 6) {
        update({.passwordError = QStringLiteral("passwordMinLength")});
        co_return;
    }
    // Clears all three fields' errors, since an earlier attempt may have left one on a field that
    // is now valid.
    update({.isLoading = true, .clearEmailError = true, .clearPasswordError = true, .clearDisplayNameError = true});
    try {
        co_await m_auth->registerWithFirebase(m_state.email, m_state.password, m_state.displayName);
        if (!self)
            co_return;
        update({.isLoading = false});
        succeed();
    } catch (const AuthException &e) {
        qCWarning(lcLogin).noquote() << QStringLiteral("[LoginNotifier] register AuthException: [%1] %2").arg(e.code(), e.message());
        // Whatever the code, the key lands in passwordError, even "emailAlreadyInUse" or
        // "invalidEmail", so the page has to show those keys there.
        if (self)
            update({.isLoading = false, .passwordError = registerErrorFor(e.code())});
    } catch (const std::exception &e) {
        qCWarning(lcLogin).noquote() << "[LoginNotifier] register unknown error: " + QString::fromUtf8(e.what());
        if (self)
            update({.isLoading = false, .passwordError = kSomethingWentWrong});
    }
}

void LoginNotifier::sendPasswordReset()
{
    runPasswordReset();
}

// Works on its own loading flag and error, apart from those of the sign-in form. Success shows as
// the flag going off with no resetError.
QCoro::Task<> LoginNotifier::runPasswordReset()
{
    QPointer<LoginNotifier> self(this);
    const QString email = m_state.email.trimmed();
    if (email.isEmpty()) {
        update({.resetError = QStringLiteral("enterEmail")});
        co_return;
    }
    update({.isResetLoading = true, .clearResetError = true});
    try {
        co_await m_auth->sendPasswordResetEmail(email);
        if (self)
            update({.isResetLoading = false});
    } catch (const AuthException &e) {
        // Here the exception's own message is stored instead of a key, so resetError can hold
        // either "enterEmail" or ready text.
        if (self)
            update({.isResetLoading = false, .resetError = e.message()});
    } catch (const std::exception &e) {
        if (self)
            update({.isResetLoading = false, .resetError = QString::fromUtf8(e.what())});
    }
}

void LoginNotifier::goToRegister()
{
    update({.step = LoginStep::registration, .clearEmailError = true, .clearPasswordError = true,
            .clearDisplayNameError = true});
}

// Returns to the password page and not to the e-mail page; goBackToEmail is the way there.
void LoginNotifier::goToLogin()
{
    update({.step = LoginStep::password, .clearPasswordError = true});
}

void LoginNotifier::goBackToEmail()
{
    update({.step = LoginStep::email, .clearEmailError = true, .clearPasswordError = true, .clearDisplayNameError = true});
}

void LoginNotifier::goToDeviceCode()
{
    update({.step = LoginStep::deviceCode, .clearDeviceCodeError = true});
}

// Replaces the whole state, typed values included, without going through update. The success
// callback and a queued code submission are not part of the state and stay.
void LoginNotifier::reset()
{
    m_state = LoginState();
    Q_EMIT stateChanged();
}

void LoginNotifier::setLoading(bool loading)
{
    update({.isLoading = loading});
}

// Also ends loading, so a failing path needs just this one call.
void LoginNotifier::setDeviceCodeError(const QString &message)
{
    update({.isLoading = false, .deviceCodeError = message});
}

void LoginNotifier::submitDeviceCode(const QString &code)
{
    runDeviceCode(code);
}

// Takes the code by value, because the coroutine may still need it after the caller's string is
// gone.
QCoro::Task<> LoginNotifier::runDeviceCode(QString code)
{
    QPointer<LoginNotifier> self(this);
    setLoading(true);
    try {
        const std::optional<ConsumedLoginCode> consumed = co_await m_loginCodes->consumeCode(code);
        if (!self)
            co_return;
        // A code that yields nothing and one that comes without an ID token are reported alike,
        // and nothing is saved.
        if (!consumed || !consumed->idToken) {
            setDeviceCodeError(QStringLiteral("invalidCode"));
            co_return;
        }
        co_await m_tokens->saveToken(*consumed->idToken);
        // The refresh token is optional, and an empty one is skipped. The notifier is checked
        // first because m_tokens is its member.
        if (self && consumed->refreshToken && !consumed->refreshToken->isEmpty())
            co_await m_tokens->saveRefreshToken(*consumed->refreshToken);
        // Checked again because saving the tokens suspends too; the saved session stays even when
        // the sheet has closed.
        if (!self)
            co_return;
        setLoading(false);
        succeed();
    } catch (const std::exception &) {
        if (self)
            setDeviceCodeError(kSomethingWentWrong);
    }
}

QVariant LoginNotifier::emailError() const { return errorValue(m_state.emailError); }
QVariant LoginNotifier::otpError() const { return errorValue(m_state.otpError); }
QVariant LoginNotifier::passwordError() const { return errorValue(m_state.passwordError); }
QVariant LoginNotifier::displayNameError() const { return errorValue(m_state.displayNameError); }
QVariant LoginNotifier::resetError() const { return errorValue(m_state.resetError); }
QVariant LoginNotifier::deviceCodeError() const { return errorValue(m_state.deviceCodeError); }
