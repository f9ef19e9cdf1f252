#pragma once

#include "core/config/AppPaths.h"
#include "core/config/AppSettings.h"

#include "features/film_info/FilmInfoNotifier.h"

#include <QObject>
#include <memory>
#include <optional>

class PreferencesStore;
class ThemeModeNotifier;
class LocaleNotifier;
class Strings;
class DeepLinkIntake;
class DesktopFullScreen;
class FirebaseTokenService;
class TokenStorage;
class SessionRefresh;
class ApiClient;
class DeviceIdService;
class DeviceTypeService;
class DeviceGateState;
class FirebaseSyncService;
class HomeNotifier;
class HomeIntake;
class CoverCache;
class AuthService;
class LoginCodeService;
class ResolverService;
class WebDavResolverService;
class FshareVipSession;
class AppPlaybackSources;
class PlaybackSources;
class HostAccounts;
class DriveExplorers;
class VideoPlayerRegistry;
class FilmInfoHolders;
class FileDownloadService;
class DownloadedFiles;
class LibraryThread;
struct CredentialEntries;
struct DeviceCheckResult;
struct EmailCredentials;
struct WebDavCredentials;
template<typename T> class AsyncValue;

// The service container: owns the long-lived services of one program run, each created on first
// use and kept until the container goes away. main() makes one; every test makes its own with a
// temporary data dir and settings pointing at the development back end.
class AppContainer : public QObject {
    Q_OBJECT
public:
    AppContainer(AppSettings settings, AppPaths paths, QObject *parent = nullptr);
    ~AppContainer() override;

    // The container of this process (the last one created and not yet destroyed). Only the QML
    // singletons (app/QmlServices) ask for it: QML creates them without arguments.
    static AppContainer *current();

    const AppSettings &settings() const { return m_settings; }
    const AppPaths &paths() const { return m_paths; }

    PreferencesStore *preferences();
    // The library's own store, read and written on a thread of its own.
    LibraryThread *library();
    ThemeModeNotifier *themeMode();
    LocaleNotifier *locale();
    Strings *strings();
    DeepLinkIntake *deepLinks();
    DesktopFullScreen *desktopFullScreen();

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
    // The device check, made once per run, and the state of the page that waits for it.
    AsyncValue<DeviceCheckResult> *verifyDevice();
    DeviceGateState *deviceGate();

    // Accounts, device login codes, the cloud copy of the library and the library store.
    AuthService *authService();
    LoginCodeService *loginCodeService();
    FirebaseSyncService *firebaseSync();
    HomeNotifier *home();
    // The home screen's intake (codes, links, addresses, local files) and sign-in state.
    HomeIntake *homeIntake();
    // The disk cache of cover images shared by every screen.
    CoverCache *coverCache();

    // Codes, folder links and folder groups turned into library records.
    ResolverService *resolverService();
    // Folders of the user's WebDAV server (the drive explorer).
    WebDavResolverService *webdavResolverService();
    // The Fshare VIP session behind play and download addresses of Fshare files.
    FshareVipSession *fshareSession();
    // What the player screen asks before it plays a library file (offline copy, play addresses,
    // account checks).
    PlaybackSources *playbackSources();

    // The user's host accounts (dialogs and the check in front of host files) and the explorers of
    // the user's own drives.
    HostAccounts *hostAccounts();
    DriveExplorers *driveExplorers();
    // Offline copies, and the records of all of them (recomputed when the library changes).
    FileDownloadService *fileDownloadService();
    DownloadedFiles *downloadedFiles();
    // The folder of offline copies: the documents folder's "Ciravo/downloads".
    QString downloadDir() const;

    // The files handed to the player screen, and the setup of its controllers.
    VideoPlayerRegistry *videoPlayers();
    // The engine's on-disk cache of network streams: the data dir's "media-cache".
    QString mediaCacheDir() const;
    // The film-info screens' state holders, one per group id shown, and what each is made with.
    FilmInfoHolders *filmInfoHolders();
    FilmInfoNotifier::Dependencies filmInfoDependencies();

    // Start-up step: the media engine, once per process, and a spare engine for the first player.
    // Loading the engine's library takes a while, so it happens beside the interface thread; a
    // player that opens first waits for it. A failure is logged and only playback fails.
    void startMediaEngine();

private:
    template<typename T, typename Make>
    T *lazy(std::unique_ptr<T> &slot, Make make)
    {
        if (!slot)
            slot = make();
        return slot.get();
    }

    AppSettings m_settings;
    AppPaths m_paths;
    std::unique_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<LibraryThread> m_library;
    std::unique_ptr<ThemeModeNotifier> m_themeMode;
    std::unique_ptr<LocaleNotifier> m_locale;
    std::unique_ptr<Strings> m_strings;
    std::unique_ptr<DeepLinkIntake> m_deepLinks;
    std::unique_ptr<DesktopFullScreen> m_desktopFullScreen;
    std::unique_ptr<FirebaseTokenService> m_firebaseTokenService;
    std::unique_ptr<TokenStorage> m_tokenStorage;
    std::unique_ptr<SessionRefresh> m_sessionRefresh;
    std::unique_ptr<ApiClient> m_apiClient;
    std::unique_ptr<DeviceIdService> m_deviceIdService;
    std::unique_ptr<DeviceTypeService> m_deviceTypeService;
    std::unique_ptr<CredentialEntries> m_credentials;
    std::unique_ptr<AsyncValue<DeviceCheckResult>> m_verifyDevice;
    std::unique_ptr<DeviceGateState> m_deviceGate;
    std::unique_ptr<AuthService> m_authService;
    std::unique_ptr<LoginCodeService> m_loginCodeService;
    std::unique_ptr<FirebaseSyncService> m_firebaseSync;
    std::unique_ptr<HomeNotifier> m_home;
    std::unique_ptr<HomeIntake> m_homeIntake;
    std::unique_ptr<CoverCache> m_coverCache;
    std::unique_ptr<ResolverService> m_resolverService;
    std::unique_ptr<WebDavResolverService> m_webdavResolverService;
    std::unique_ptr<AppPlaybackSources> m_playbackSources;
    std::unique_ptr<HostAccounts> m_hostAccounts;
    std::unique_ptr<DriveExplorers> m_driveExplorers;
    std::unique_ptr<VideoPlayerRegistry> m_videoPlayers;
    std::unique_ptr<FilmInfoHolders> m_filmInfoHolders;
    std::unique_ptr<FileDownloadService> m_fileDownloadService;
    std::unique_ptr<DownloadedFiles> m_downloadedFiles;
};
