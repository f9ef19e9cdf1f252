#pragma once

#include "features/login/LoginState.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AuthService;
class LoginCodeService;
class TokenStorage;

// The state machine behind the sign-in sheet: e-mail, one-time code, password, registration and
// device code pages, their validation and the error keys they show. The sheet makes one whenever it
// opens (in QML, `LoginNotifier {}` takes the services of the running program) and drops it when it
// closes. Every action replaces the state and emits stateChanged once.
class LoginNotifier : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString step READ stepName NOTIFY stateChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY stateChanged)
    Q_PROPERTY(QStringList otp READ otp NOTIFY stateChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY stateChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool isResetLoading READ isResetLoading NOTIFY stateChanged)
    Q_PROPERTY(QVariant emailError READ emailError NOTIFY stateChanged)
    Q_PROPERTY(QVariant otpError READ otpError NOTIFY stateChanged)
    Q_PROPERTY(QVariant passwordError READ passwordError NOTIFY stateChanged)
    Q_PROPERTY(QVariant displayNameError READ displayNameError NOTIFY stateChanged)
    Q_PROPERTY(QVariant resetError READ resetError NOTIFY stateChanged)
    Q_PROPERTY(QVariant deviceCodeError READ deviceCodeError NOTIFY stateChanged)
public:
    LoginNotifier(AuthService *auth, LoginCodeService *loginCodes, TokenStorage *tokens, QObject *parent = nullptr);

    const LoginState &state() const { return m_state; }
    // Runs after any successful sign-in or registration (the sheet installs it each time it is built).
    void setOnSuccess(std::function<void()> onSuccess) { m_onSuccess = std::move(onSuccess); }

    Q_INVOKABLE void setEmail(const QString &value);
    Q_INVOKABLE void setPassword(const QString &value);
    Q_INVOKABLE void setDisplayName(const QString &value);
    Q_INVOKABLE void setOtpDigit(int index, const QString &digit);
    Q_INVOKABLE void submitEmail();
    Q_INVOKABLE void submitOtp();
    Q_INVOKABLE void submitPassword();
    Q_INVOKABLE void submitRegister();
    Q_INVOKABLE void sendPasswordReset();
    Q_INVOKABLE void goToRegister();
    Q_INVOKABLE void goToLogin();
    Q_INVOKABLE void goBackToEmail();
    Q_INVOKABLE void goToDeviceCode();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void setLoading(bool loading);
    Q_INVOKABLE void setDeviceCodeError(const QString &message);
    // Signs in with a code shown on another signed-in device.
    Q_INVOKABLE void submitDeviceCode(const QString &code);

    static QString stepName(LoginStep step);

Q_SIGNALS:
    void stateChanged();
    // A sign-in or registration succeeded (after onSuccess ran).
    void succeeded();

private:
    void update(const LoginState::Changes &changes);
    void succeed();
    QCoro::Task<> runSubmitEmail();
    QCoro::Task<> runSubmitOtp();
    QCoro::Task<> runSubmitPassword();
    QCoro::Task<> runSubmitRegister();
    QCoro::Task<> runPasswordReset();
    QCoro::Task<> runDeviceCode(QString code);

    QString stepName() const { return stepName(m_state.step); }
    QString email() const { return m_state.email; }
    QStringList otp() const { return m_state.otp; }
    QString password() const { return m_state.password; }
    QString displayName() const { return m_state.displayName; }
    bool isLoading() const { return m_state.isLoading; }
    bool isResetLoading() const { return m_state.isResetLoading; }
    QVariant emailError() const;
    QVariant otpError() const;
    QVariant passwordError() const;
    QVariant displayNameError() const;
    QVariant resetError() const;
    QVariant deviceCodeError() const;

    QPointer<AuthService> m_auth;
    QPointer<LoginCodeService> m_loginCodes;
    QPointer<TokenStorage> m_tokens;
    LoginState m_state;
    std::function<void()> m_onSuccess;
    bool m_otpSubmitQueued = false;
};
