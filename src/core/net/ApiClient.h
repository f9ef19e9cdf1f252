#pragma once

#include "core/net/HttpClient.h"
#include "core/storage/TokenStorage.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

struct AppSettings;
struct TmdbResult;
class TokenStorage;
class FirebaseTokenService;
class ApiAuthInterceptor;

// The one HTTP client through which the program talks to its back end (and, with absolute
// addresses, to the outside services of the host clients). Every operation throws ApiException,
// NotFoundException or UnauthorizedException when the request fails.
class ApiClient : public QObject {
    Q_OBJECT
public:
    // Sent as "app" and "version" wherever the back end asks for them.
    static const QString appName;
    static const QString buildNumber;

    ApiClient(const AppSettings &settings, TokenStorage *storage, FirebaseTokenService *exchange,
              QObject *parent = nullptr);
    ~ApiClient() override;

    HttpClient *http() const { return m_http; }
    TokenStorage *tokenStorage() const { return m_storage; }
    // True when the address belongs to a service that must never see the session token.
    bool isExternal(const QString &path) const;

    // Sends a request through the configured client; a failure is thrown through _unwrapError.
    QCoro::Task<HttpResponse> send(std::shared_ptr<HttpRequest> request);
    // Converts a failed request into the program's three exception types. Always throws.
    [[noreturn]] static void _unwrapError(const HttpFailure &failure);

    // A custom token for the identity service.
    QCoro::Task<QString> getFirebaseToken();
    // Succeeds when the back end knows the address; NotFoundException when it does not.
    QCoro::Task<> checkEmail(QString email);
    // The session token for a one-time code; UnauthorizedException for a wrong code.
    QCoro::Task<QString> verifyOtp(QString email, QString otp, QString deviceId);
    // The back end's verdict on this device and build, unchanged.
    QCoro::Task<QJsonObject> verifyDevice(QString deviceId);
    // Metadata of a film ("movie") or series ("tv") by its catalogue id.
    QCoro::Task<TmdbResult> resolveTmdbById(int id, QString mediaType);
    // The best metadata match for a file name; NotFoundException when it has no title and no id.
    QCoro::Task<TmdbResult> resolveTmdbFilename(QString filename);

private:
    static HttpClient *_buildDio(const AppSettings &settings, TokenStorage *storage, FirebaseTokenService *exchange,
                                 QObject *parent, std::shared_ptr<ApiAuthInterceptor> *interceptor);

    QPointer<TokenStorage> m_storage;
    std::shared_ptr<ApiAuthInterceptor> m_auth;
    HttpClient *m_http;
};
