#pragma once

#include "core/config/AppSettings.h"
#include "core/net/HttpTypes.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class ApiClient;
class TokenStorage;
class DeviceIdService;
class FirebaseTokenService;
class SessionRefresh;
class HttpClient;

// The identity service refused a request: a code such as "wrong-password" and the service's message.
class AuthException : public std::exception {
public:
    AuthException(QString code, QString message);
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    // "AuthException(<code>): <message>"
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QString m_message;
    QByteArray m_what;
};

// The back end does not know the e-mail address.
class EmailNotFoundException : public std::exception {
public:
    const char *what() const noexcept override { return "EmailNotFoundException"; }
};

// The back end refused the one-time code.
class OtpInvalidException : public std::exception {
public:
    const char *what() const noexcept override { return "OtpInvalidException"; }
};

// The account operations: one-time-code sign-in through the back end; password sign-in,
// registration and password reset through the identity service; whether someone is signed in and
// with which kind of account; account deletion. A successful sign-in stores the session token (and a
// refresh token where there is one) in the token storage.
class AuthService : public QObject {
    Q_OBJECT
public:
    AuthService(AppSettings settings, ApiClient *api, TokenStorage *tokens, SessionRefresh *session,
                DeviceIdService *deviceIds, FirebaseTokenService *exchange, QObject *parent = nullptr);
    ~AuthService() override;

    // EmailNotFoundException when the back end does not know the address.
    QCoro::Task<> checkEmail(QString email);
    // The session token; OtpInvalidException for a refused code.
    QCoro::Task<QString> login(QString email, QString otp);
    // The identity token; AuthException when the service refuses.
    QCoro::Task<QString> loginWithFirebase(QString email, QString password);
    QCoro::Task<QString> registerWithFirebase(QString email, QString password, QString displayName);
    QCoro::Task<> sendPasswordResetEmail(QString email);
    // Obtains a refresh token for a one-time-code session; never fails.
    QCoro::Task<> _bootstrapRefreshToken();
    // Turns a refused identity-service answer into AuthException.
    [[noreturn]] static void _handleRestError(const HttpResponse &response);

    QCoro::Task<bool> isLoggedIn();
    // Whether the account is a back-end account (signed in with a one-time code).
    QCoro::Task<bool> isNimbraUser();
    // Deletes the cloud documents, the identity-service account and the local session.
    QCoro::Task<> deleteAccount();

private:
    QCoro::Task<HttpResponse> postIdentity(QString endpoint, QJsonObject body);

    AppSettings m_settings;
    QPointer<ApiClient> m_api;
    QPointer<TokenStorage> m_tokens;
    QPointer<SessionRefresh> m_session;
    QPointer<DeviceIdService> m_deviceIds;
    QPointer<FirebaseTokenService> m_exchange;
    HttpClient *m_http;
};
