#pragma once

#include "core/config/AppSettings.h"
#include "core/net/HttpClient.h"
#include "core/net/IndexListing.h"
#include "core/storage/TokenStorage.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

struct PostMeta;
struct TmdbResult;
class TokenStorage;
class SessionRefresh;
class ApiAuthInterceptor;
class PreferencesStore;

// A PikPak sign-in: the access token and the refresh token (empty when the host gives none).
struct PikPakSignIn {
    QString accessToken;
    QString refreshToken;
};

// One page of a PikPak folder listing: the drive items and the next page's token (none at the end).
struct PikPakPage {
    QJsonArray items;
    std::optional<QString> nextPageToken;
};

// The one HTTP client through which the program talks to its back end (and, with absolute
// addresses, to the outside services of the host clients). Every operation throws ApiException,
// NotFoundException or UnauthorizedException when the request fails.
class ApiClient : public QObject {
    Q_OBJECT
public:
    // Sent as "app" and "version" wherever the back end asks for them.
    static const QString appName;
    static const QString buildNumber;

    ApiClient(const AppSettings &settings, TokenStorage *storage, SessionRefresh *session,
              PreferencesStore *preferences, QObject *parent = nullptr);
    ~ApiClient() override;

    const AppSettings &settings() const { return m_settings; }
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

    // ---- Sources: catalogue codes, index servers, Google Drive and OneDrive (ApiClientSources.cpp) ----
    // The catalogue post of a code (GET /meta/<code>); NotFoundException for an unknown code.
    QCoro::Task<PostMeta> resolveCode(QString code);
    // Every index server of the back end by its key (GET /servers).
    QCoro::Task<ServerList> getServers();
    // The address of a file of an index server (GET <serverBase>/api/raw, redirect not followed).
    QCoro::Task<QString> getDownloadUrl(QString path, QString serverBase);
    // The items of the first page of an index-server folder.
    QCoro::Task<QJsonArray> listFiles(QString path, QString serverBase);
    // One page of an index-server folder; pass the previous page's token for the next one.
    QCoro::Task<IndexPage> listFilesPage(QString path, QString serverBase, std::optional<QString> skipToken = {});
    // The entries of a shared Google Drive folder (at most 1000; no continuation).
    QCoro::Task<QJsonArray> listGoogleDriveFiles(QString folderId, QString apiKey);
    // The entries of a OneDrive share's root, or of one of its folders (no continuation).
    QCoro::Task<QJsonArray> listOneDriveFiles(QString shareToken, std::optional<QString> itemId = {});

private:
    static HttpClient *_buildDio(const AppSettings &settings, TokenStorage *storage, SessionRefresh *session,
                                 QObject *parent, std::shared_ptr<ApiAuthInterceptor> *interceptor);

    AppSettings m_settings;
    QPointer<TokenStorage> m_storage;
    std::shared_ptr<ApiAuthInterceptor> m_auth;
    HttpClient *m_http;

    // ---- Fshare, the file host of the user's VIP account (ApiClientFshare.cpp) ----
public:
    // What the host asks of a sign-in: the application key and the user agent it was issued for.
    struct FshareConfig {
        QString appKey;
        QString userAgent;
    };
    // From the back end, cached for a day in the preferences store; the fallback key and the default
    // user agent when the back end gives none. Never fails.
    QCoro::Task<FshareConfig> _getFshareConfig();
    // A new host session for the account. ApiException with the host's sentence when it refuses.
    QCoro::Task<FshareSession> loginFshare(QString email, QString password);
    // The direct (VIP) link of a file page ("<Fshare web>/file/<code>?share=<n>") for a session.
    QCoro::Task<QString> getFshareDownloadUrl(QString pageUrl, QString sessionId, QString token);
    // The entries of a shared folder: objects with `name`, `linkcode`, `type` (0 for a folder) and
    // `size`. One page of at most 100 entries.
    QCoro::Task<QJsonArray> listFshareFiles(QString linkCode);

private:
    // Keeps the configuration cache.
    QPointer<PreferencesStore> m_preferences;

    // ---- PikPak, the cloud drive of the user's VIP account (ApiClientPikPak.cpp) ----
public:
    // A new device id: 32 lower-case hexadecimal digits from the secure random source. Every host
    // operation uses a fresh one, shared by its captcha request and the request it covers.
    static QString _pikpakDeviceId();
    // The headers of every PikPak request for a device id.
    HttpHeaders _pikpakHeaders(const QString &deviceId) const;
    // "1." + the salted MD5 chain over client id, "undefined", package name, device id and timestamp.
    QString _pikpakCaptchaSign(const QString &deviceId, const QString &timestamp) const;
    // A captcha token that covers one action ("GET:/drive/v1/files", ...) for one device id.
    QCoro::Task<QString> _pikpakCaptchaToken(QString deviceId, QString action, QJsonObject extraMeta = {});
    // Signs in; ApiException "Sai tài khoản hoặc mật khẩu PikPak" when the host refuses the account.
    QCoro::Task<PikPakSignIn> loginPikPak(QString email, QString password);
    // One page (at most 100 finished, untrashed items) of a folder; "" is the drive's root.
    QCoro::Task<PikPakPage> getPikPakDriveFiles(QString accessToken, std::optional<QString> pageToken, QString parentId);
    // The play link of a file.
    QCoro::Task<QString> getPikPakDriveFileLink(QString accessToken, QString fileId);

private:
    // A PikPak request with the common headers, its own device id and a captcha token for `action`.
    QCoro::Task<std::shared_ptr<HttpRequest>> _pikpakRequest(QByteArray method, QString url, QString action,
                                                             QJsonObject extraMeta = {});
    // `send` for PikPak's drive: a failure that carries the host's own sentence for the user (its
    // "error_description") throws an ApiException with that sentence; any other goes through
    // _unwrapError.
    QCoro::Task<HttpResponse> _sendToPikPak(std::shared_ptr<HttpRequest> request);
};
