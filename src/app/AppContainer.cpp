#include "app/AppContainer.h"

#include "app/AppPlaybackSources.h"
#include "app/DeepLinkIntake.h"
#include "core/l10n/Strings.h"
#include "app/gate/DeviceGateState.h"
#include "core/net/ApiClient.h"
#include "core/net/FirebaseTokenService.h"
#include "core/net/SessionRefresh.h"
#include "core/services/DeviceIdService.h"
#include "core/services/DeviceTypeService.h"
#include "core/services/VerifyDeviceService.h"
#include "core/storage/CredentialEntries.h"
#include "core/storage/TokenStorage.h"
#include "core/storage/PreferencesStore.h"
#include "core/services/AuthService.h"
#include "core/library/LibraryThread.h"
#include "core/services/DownloadedFiles.h"
#include "core/services/FileDownloadService.h"
#include "core/services/FirebaseSyncService.h"
#include "core/services/LoginCodeService.h"
#include "core/services/FshareVipSession.h"
#include "core/services/PikPakVipSession.h"
#include "core/services/ResolverService.h"
#include "core/services/WebDavResolverService.h"
#include "features/film_info/FilmInfoHolders.h"
#include "features/home/HomeNotifier.h"
#include "features/video_player/VideoPlayerRegistry.h"
#include "features/drive_explorer/DriveExplorerModel.h"
#include "features/drive_explorer/DriveExplorers.h"
#include "features/drive_explorer/PikPakDriveSource.h"
#include "features/drive_explorer/WebDavDriveSource.h"
#include "features/host_accounts/EmailHostAccount.h"
#include "features/host_accounts/HostAccounts.h"
#include "features/host_accounts/WebDavHostAccount.h"
#include "features/home/HomeIntake.h"
#include "core/library/LibraryStorage.h"
#include "core/net/CoverCache.h"
#include "core/widgets/DesktopFullScreen.h"
#include "features/video_player/MediaEngine.h"
#include "features/video_player/MediaPlayer.h"
#include "core/theme/LocaleNotifier.h"
#include "core/theme/ThemeModeNotifier.h"

#include <QLoggingCategory>
#include <QPointer>
#include <stdexcept>
#include <QThreadPool>

Q_LOGGING_CATEGORY(lcContainer, "ciravo.container")

namespace {
AppContainer *g_current = nullptr;
}

AppContainer::AppContainer(AppSettings settings, AppPaths paths, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_paths(std::move(paths))
{
    g_current = this;
}

AppContainer::~AppContainer()
{
    // Services are destroyed in reverse order of their members; the preferences store goes last
    // so that services may still write while they shut down.
    if (m_home)
        m_home->saveBeforeExit(); // a change made just before the end is not lost
    m_videoPlayers.reset();
    m_downloadedFiles.reset();
    m_fileDownloadService.reset();
    m_playbackSources.reset();
    m_driveExplorers.reset();
    m_hostAccounts.reset();
    m_webdavResolverService.reset();
    m_homeIntake.reset();
    m_home.reset();
    m_resolverService.reset();
    m_firebaseSync.reset();
    m_loginCodeService.reset();
    m_authService.reset();
    m_deviceGate.reset();
    m_verifyDevice.reset();
    m_credentials.reset();
    m_deviceTypeService.reset();
    m_deviceIdService.reset();
    m_apiClient.reset();
    m_sessionRefresh.reset();
    m_tokenStorage.reset();
    m_firebaseTokenService.reset();
    m_desktopFullScreen.reset();
    m_deepLinks.reset();
    m_strings.reset();
    m_locale.reset();
    m_themeMode.reset();
    m_library.reset(); // writes what was asked for before it ends
    m_preferences.reset();
    if (g_current == this)
        g_current = nullptr;
}

AppContainer *AppContainer::current()
{
    return g_current;
}

PreferencesStore *AppContainer::preferences()
{
    return lazy(m_preferences, [this] { return std::make_unique<PreferencesStore>(m_paths.preferencesFile()); });
}

LibraryThread *AppContainer::library()
{
    return lazy(m_library, [this] { return std::make_unique<LibraryThread>(m_paths.libraryFile(), preferences()); });
}

ThemeModeNotifier *AppContainer::themeMode()
{
    return lazy(m_themeMode, [] { return std::make_unique<ThemeModeNotifier>(); });
}

LocaleNotifier *AppContainer::locale()
{
    return lazy(m_locale, [this] { return std::make_unique<LocaleNotifier>(preferences()); });
}

Strings *AppContainer::strings()
{
    return lazy(m_strings, [this] { return std::make_unique<Strings>(locale(), m_settings); });
}

DeepLinkIntake *AppContainer::deepLinks()
{
    return lazy(m_deepLinks, [this] { return std::make_unique<DeepLinkIntake>(m_paths.instanceSocketName()); });
}

void AppContainer::startMediaEngine()
{
    QThreadPool::globalInstance()->start([cacheDir = mediaCacheDir()] {
        QString error;
        if (!MediaEngine::initializeOnce(&error)) {
            qCWarning(lcContainer).noquote() << "[Startup] media engine unavailable:" << error;
            return;
        }
        // The first player the user opens starts without waiting for an engine to be made.
        MediaPlayer::prepareSpareEngine(cacheDir);
    });
}

QString AppContainer::mediaCacheDir() const
{
    return m_paths.dataDir() + QStringLiteral("/media-cache");
}

DesktopFullScreen *AppContainer::desktopFullScreen()
{
    return lazy(m_desktopFullScreen, [] { return std::make_unique<DesktopFullScreen>(); });
}

FirebaseTokenService *AppContainer::firebaseTokenService()
{
    return lazy(m_firebaseTokenService, [this] { return std::make_unique<FirebaseTokenService>(m_settings); });
}

TokenStorage *AppContainer::tokenStorage()
{
    return lazy(m_tokenStorage, [this] {
        return std::make_unique<TokenStorage>(m_paths.secureStoreService(), preferences());
    });
}

SessionRefresh *AppContainer::sessionRefresh()
{
    return lazy(m_sessionRefresh, [this] {
        return std::make_unique<SessionRefresh>(tokenStorage(), firebaseTokenService());
    });
}

ApiClient *AppContainer::apiClient()
{
    return lazy(m_apiClient, [this] {
        return std::make_unique<ApiClient>(m_settings, tokenStorage(), sessionRefresh(), preferences());
    });
}

DeviceIdService *AppContainer::deviceIdService()
{
    return lazy(m_deviceIdService, [this] { return std::make_unique<DeviceIdService>(preferences()); });
}

DeviceTypeService *AppContainer::deviceTypeService()
{
    return lazy(m_deviceTypeService, [] { return std::make_unique<DeviceTypeService>(); });
}

static CredentialEntries *credentialEntries(std::unique_ptr<CredentialEntries> &slot, TokenStorage *storage)
{
    if (!slot)
        slot = std::make_unique<CredentialEntries>(storage);
    return slot.get();
}

AsyncValue<std::optional<EmailCredentials>> *AppContainer::fshareCredentials()
{
    return &credentialEntries(m_credentials, tokenStorage())->fshare;
}

AsyncValue<std::optional<EmailCredentials>> *AppContainer::pikpakCredentials()
{
    return &credentialEntries(m_credentials, tokenStorage())->pikpak;
}

AsyncValue<std::optional<WebDavCredentials>> *AppContainer::webdavCredentials()
{
    return &credentialEntries(m_credentials, tokenStorage())->webdav;
}

AsyncValue<std::optional<EmailCredentials>> *AppContainer::fshareSuggestedCredentials()
{
    return &credentialEntries(m_credentials, tokenStorage())->fshareSuggested;
}

AsyncValue<std::optional<EmailCredentials>> *AppContainer::pikpakSuggestedCredentials()
{
    return &credentialEntries(m_credentials, tokenStorage())->pikpakSuggested;
}

AsyncValue<DeviceCheckResult> *AppContainer::verifyDevice()
{
    return lazy(m_verifyDevice, [this] {
        return std::make_unique<AsyncValue<DeviceCheckResult>>(
            [this] { return VerifyDevice::check(apiClient(), deviceIdService()); });
    });
}

DeviceGateState *AppContainer::deviceGate()
{
    return lazy(m_deviceGate, [this] { return std::make_unique<DeviceGateState>(verifyDevice()); });
}

AuthService *AppContainer::authService()
{
    return lazy(m_authService, [this] {
        return std::make_unique<AuthService>(m_settings, apiClient(), tokenStorage(), sessionRefresh(), deviceIdService(),
                                             firebaseTokenService());
    });
}

LoginCodeService *AppContainer::loginCodeService()
{
    return lazy(m_loginCodeService, [this] {
        return std::make_unique<LoginCodeService>(m_settings, apiClient(), firebaseTokenService());
    });
}

FirebaseSyncService *AppContainer::firebaseSync()
{
    return lazy(m_firebaseSync, [this] {
        return std::make_unique<FirebaseSyncService>(m_settings, apiClient(), tokenStorage(), sessionRefresh(),
                                                     firebaseTokenService());
    });
}

HomeNotifier *AppContainer::home()
{
    return lazy(m_home, [this] {
        HomeNotifier::Dependencies deps;
        deps.library = library();
        deps.preferences = preferences();
        deps.sync = firebaseSync();
        deps.documentsDir = m_paths.documentsDir();
        deps.addresses = SourceAddresses::fromSettings(m_settings);
        // A pull may store both hosts' suggested accounts.
        deps.onCloudPulled = [this] {
            fshareSuggestedCredentials()->invalidate();
            pikpakSuggestedCredentials()->invalidate();
        };
        return std::make_unique<HomeNotifier>(std::move(deps));
    });
}

HomeIntake *AppContainer::homeIntake()
{
    return lazy(m_homeIntake, [this] {
        HomeIntake::Dependencies deps;
        deps.api = apiClient();
        deps.tokens = tokenStorage();
        deps.auth = authService();
        deps.resolver = resolverService();
        deps.library = home();
        deps.strings = strings();
        deps.players = videoPlayers();
        deps.libraryFolder = m_paths.documentsDir() + QLatin1Char('/') + LibraryStorage::kLibraryFolderName;
        deps.recordDeviceSession = [this] { return recordCurrentDeviceSession(deviceIdService(), firebaseSync()); };
        deps.initialLink = [this] { return deepLinks()->initialLink(); };
        deps.preloadHostAccounts = [this] {
            fshareCredentials()->get();
            pikpakCredentials()->get();
        };
        auto intake = std::make_unique<HomeIntake>(std::move(deps));
        connect(deepLinks(), &DeepLinkIntake::linkReceived, intake.get(), &HomeIntake::handleDeepLink);
        return intake;
    });
}

CoverCache *AppContainer::coverCache()
{
    return lazy(m_coverCache, [this] { return std::make_unique<CoverCache>(m_paths.dataDir() + QStringLiteral("/covers")); });
}

namespace {
// Download-all wants the copy made, not its path.
QCoro::Task<> downloadCopy(QPointer<FileDownloadService> downloads, MediaFile file)
{
    if (!downloads)
        throw std::runtime_error("the offline copies are gone");
    co_await downloads->downloadToLocal(std::move(file));
}
} // namespace

FilmInfoNotifier::Dependencies AppContainer::filmInfoDependencies()
{
    FilmInfoNotifier::Dependencies deps;
    deps.resolver = resolverService();
    deps.api = apiClient();
    deps.home = home();
    deps.library = library();
    deps.players = videoPlayers();
    deps.addresses = SourceAddresses::fromSettings(m_settings);
    deps.imageServiceBase = m_settings.imageServiceBaseUrl;
    deps.metadataWebHost = m_settings.metadataWebHost;
    deps.metadataWebUrl = m_settings.metadataWebUrl;
    QPointer<FileDownloadService> downloads = fileDownloadService();
    deps.offline.localPath = [downloads](QString id) -> QCoro::Task<std::optional<QString>> {
        return downloads->getLocalPath(std::move(id));
    };
    deps.offline.download = [downloads](MediaFile file) { return downloadCopy(downloads, std::move(file)); };
    return deps;
}

FilmInfoHolders *AppContainer::filmInfoHolders()
{
    return lazy(m_filmInfoHolders, [this] {
        return std::make_unique<FilmInfoHolders>([this](const QString &groupId) {
            return std::make_unique<FilmInfoNotifier>(filmInfoDependencies(), groupId);
        });
    });
}

ResolverService *AppContainer::resolverService()
{
    return lazy(m_resolverService, [this] {
        return std::make_unique<ResolverService>(apiClient(), tokenStorage());
    });
}

PlaybackSources *AppContainer::playbackSources()
{
    return lazy(m_playbackSources, [this] { return std::make_unique<AppPlaybackSources>(this); });
}

FshareVipSession *AppContainer::fshareSession()
{
    return resolverService()->fshareSession(); // the resolver holds each host's session
}

WebDavResolverService *AppContainer::webdavResolverService()
{
    return lazy(m_webdavResolverService, [this] { return std::make_unique<WebDavResolverService>(tokenStorage()); });
}

namespace {

// The account dialog's sign-in: a new Fshare session, handed to the session's owner.
QCoro::Task<> signInFshare(QPointer<ApiClient> api, QPointer<FshareVipSession> session, EmailCredentials account)
{
    if (!api)
        co_return;
    FshareSession signedIn = co_await api->loginFshare(account.email, account.password);
    if (session)
        co_await session->adopt(signedIn);
}

// The account dialog's sign-in: a new PikPak access token, handed to the session's owner.
QCoro::Task<> signInPikPak(QPointer<ApiClient> api, QPointer<PikPakVipSession> session, EmailCredentials account)
{
    if (!api)
        co_return;
    const PikPakSignIn signedIn = co_await api->loginPikPak(account.email, account.password);
    if (session)
        co_await session->adopt(signedIn.accessToken);
}

} // namespace

HostAccounts *AppContainer::hostAccounts()
{
    return lazy(m_hostAccounts, [this] {
        std::vector<std::unique_ptr<HostAccount>> accounts;
        accounts.push_back(std::make_unique<EmailHostAccount>(EmailHostAccount::Dependencies{
            .host = SourceHost::fshare,
            .storage = tokenStorage(),
            .stored = fshareCredentials(),
            .suggested = fshareSuggestedCredentials(),
            .signIn = [api = QPointer<ApiClient>(apiClient()), session = QPointer<FshareVipSession>(fshareSession())](
                          EmailCredentials account) { return signInFshare(api, session, account); },
            .forgetSession = [session = QPointer<FshareVipSession>(fshareSession())] {
                if (session)
                    session->clear();
            },
            .save = &TokenStorage::saveFshareCredentials,
            .remove = &TokenStorage::deleteFshareCredentials,
        }));
        accounts.push_back(std::make_unique<EmailHostAccount>(EmailHostAccount::Dependencies{
            .host = SourceHost::pikpak,
            .storage = tokenStorage(),
            .stored = pikpakCredentials(),
            .suggested = pikpakSuggestedCredentials(),
            .signIn = [api = QPointer<ApiClient>(apiClient()), session = QPointer<PikPakVipSession>(resolverService()->pikpakSession())](
                          EmailCredentials account) { return signInPikPak(api, session, account); },
            .forgetSession = [session = QPointer<PikPakVipSession>(resolverService()->pikpakSession())] {
                if (session)
                    session->clear();
            },
            .save = &TokenStorage::savePikPakCredentials,
            .remove = &TokenStorage::deletePikPakCredentials,
        }));
        accounts.push_back(std::make_unique<WebDavHostAccount>(tokenStorage(), webdavCredentials()));
        return std::make_unique<HostAccounts>(std::move(accounts), [this] { home()->syncPush(); });
    });
}

DriveExplorers *AppContainer::driveExplorers()
{
    return lazy(m_driveExplorers, [this] {
        auto *pikpak = new DriveExplorerModel(std::make_unique<PikPakDriveSource>(resolverService()), home());
        auto *webdav = new DriveExplorerModel(std::make_unique<WebDavDriveSource>(webdavResolverService()), home());
        return std::make_unique<DriveExplorers>(pikpak, webdav);
    });
}

VideoPlayerRegistry *AppContainer::videoPlayers()
{
    return lazy(m_videoPlayers, [this] {
        VideoPlayerController::Setup setup;
        setup.preferences = preferences();
        setup.library = library();
        setup.mediaCacheDir = mediaCacheDir();
        return std::make_unique<VideoPlayerRegistry>(std::move(setup));
    });
}

QString AppContainer::downloadDir() const
{
    return m_paths.documentsDir() + QStringLiteral("/Ciravo/downloads");
}

FileDownloadService *AppContainer::fileDownloadService()
{
    return lazy(m_fileDownloadService, [this] {
        return std::make_unique<FileDownloadService>(resolverService(), preferences(), downloadDir());
    });
}

DownloadedFiles *AppContainer::downloadedFiles()
{
    return lazy(m_downloadedFiles, [this] {
        HomeNotifier *library = home();
        auto files = std::make_unique<DownloadedFiles>(fileDownloadService(),
                                                       [library] { return library->state().movieFiles(); });
        QObject::connect(library, &HomeNotifier::stateChanged, files.get(), &DownloadedFiles::invalidate);
        return files;
    });
}
