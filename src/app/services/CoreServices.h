#pragma once

#include "core/config/AppPaths.h"
#include "core/config/AppSettings.h"

#include <QObject>
#include <memory>
#include <optional>

class PreferencesStore;
class LibraryThread;
class ThemeModeNotifier;
class LocaleNotifier;
class FirebaseTokenService;
class TokenStorage;
class SessionRefresh;
class ApiClient;
class DeviceIdService;
class DeviceTypeService;
class FirebaseSyncService;
class AuthService;
class LoginCodeService;
class ResolverService;
class WebDavResolverService;
class FshareVipSession;
class FileDownloadService;
struct CredentialEntries;
struct DeviceCheckResult;
struct EmailCredentials;
struct WebDavCredentials;
template<typename T> class AsyncValue;

// The services of one program run that need no window: stores, accounts, the back end, the hosts,
// offline copies. Each is created on first use and kept until the container goes away. The program's
// container (AppContainer) adds the screens' services on top; the engine's tests make one of these
// with a temporary data dir and settings pointing at the development back end.
class CoreServices : public QObject {
    Q_OBJECT
public:
    CoreServices(AppSettings settings, AppPaths paths, QObject *parent = nullptr);
    ~CoreServices() override;

    const AppSettings &settings() const { return m_settings; }
    const AppPaths &paths() const { return m_paths; }

    PreferencesStore *preferences();
    // The library's own store, read and written on a thread of its own.
    LibraryThread *library();
    ThemeModeNotifier *themeMode();
    LocaleNotifier *locale();

    // Accounts and the back end.
    FirebaseTokenService *firebaseTokenService();
    TokenStorage *tokenStorage();
    // Renews the session: used by the back-end client, the account service and cloud sync alike.
    SessionRefresh *sessionRefresh();
    ApiClient *apiClient();
    DeviceIdService *deviceIdService();
    DeviceTypeService *deviceTypeService();
    // Stored and suggested host accounts, read once and kept until invalidated.
    AsyncValue<std::optional<EmailCredentials>> *fshareCredentials();
    AsyncValue<std::optional<EmailCredentials>> *pikpakCredentials();
    AsyncValue<std::optional<WebDavCredentials>> *webdavCredentials();
    AsyncValue<std::optional<EmailCredentials>> *fshareSuggestedCredentials();
    AsyncValue<std::optional<EmailCredentials>> *pikpakSuggestedCredentials();
    // The device check, made once per run.
    AsyncValue<DeviceCheckResult> *verifyDevice();

    // Accounts, device login codes and the cloud copy of the library.
    AuthService *authService();
    LoginCodeService *loginCodeService();
    FirebaseSyncService *firebaseSync();

    // Codes, folder links and folder groups turned into library records.
    ResolverService *resolverService();
    // Folders of the user's WebDAV server (the drive explorer).
    WebDavResolverService *webdavResolverService();
    // The Fshare VIP session behind play and download addresses of Fshare files.
    FshareVipSession *fshareSession();

    // Offline copies.
    FileDownloadService *fileDownloadService();
    // The folder of offline copies: the documents folder's "Ciravo/downloads".
    QString downloadDir() const;
    // The media engine's on-disk cache of network streams: the data dir's "media-cache".
    QString mediaCacheDir() const;

protected:
    template<typename T, typename Make>
    T *lazy(std::unique_ptr<T> &slot, Make make)
    {
        if (!slot)
            slot = make();
        return slot.get();
    }

private:
    AppSettings m_settings;
    AppPaths m_paths;
    std::unique_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<LibraryThread> m_library;
    std::unique_ptr<ThemeModeNotifier> m_themeMode;
    std::unique_ptr<LocaleNotifier> m_locale;
    std::unique_ptr<FirebaseTokenService> m_firebaseTokenService;
    std::unique_ptr<TokenStorage> m_tokenStorage;
    std::unique_ptr<SessionRefresh> m_sessionRefresh;
    std::unique_ptr<ApiClient> m_apiClient;
    std::unique_ptr<DeviceIdService> m_deviceIdService;
    std::unique_ptr<DeviceTypeService> m_deviceTypeService;
    std::unique_ptr<CredentialEntries> m_credentials;
    std::unique_ptr<AsyncValue<DeviceCheckResult>> m_verifyDevice;
    std::unique_ptr<AuthService> m_authService;
    std::unique_ptr<LoginCodeService> m_loginCodeService;
    std::unique_ptr<FirebaseSyncService> m_firebaseSync;
    std::unique_ptr<ResolverService> m_resolverService;
    std::unique_ptr<WebDavResolverService> m_webdavResolverService;
    std::unique_ptr<FileDownloadService> m_fileDownloadService;
};
