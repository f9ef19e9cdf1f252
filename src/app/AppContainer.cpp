/*
 * Makes and owns the objects behind the screens, on top of the services inherited from
 * CoreServices. Each accessor hands its member and a factory to lazy(), so asking for one object
 * also brings up those its factory asks for: homeIntake() pulls in the library, the texts and the
 * players. The library notifier from home() is the shared hub that film pages, drive explorers,
 * downloads and the intake all receive. A file-wide pointer lets QML's create() functions find the
 * container. The destructor saves the library, then takes the objects down in a fixed order, ahead
 * of the inherited services.
 */
#include "app/AppContainer.h"

#include "app/AppPlaybackSources.h"
#include "app/DeepLinkIntake.h"
#include "ui/l10n/Strings.h"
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
#include "ui/images/CoverCache.h"
#include "ui/widgets/DesktopFullScreen.h"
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
// Does not own the container, and is null while there is none. With two containers, the one made
// last is current.
AppContainer *g_current = nullptr;
}

AppContainer::AppContainer(AppSettings settings, AppPaths paths, QObject *parent)
    : CoreServices(std::move(settings), std::move(paths), parent)
{
    g_current = this;
}

// This body runs before the destructor of CoreServices, so what is taken down here can still reach
// the inherited services. A notifier that was never made is not made just to be saved.
AppContainer::~AppContainer()
{
    // The screens' services go first, while the services they use are still there.
    if (m_home)
        m_home->saveBeforeExit(); // a change made just before the end is not lost
    m_videoPlayers.reset();
    m_downloadedFiles.reset();
    m_playbackSources.reset();
    m_driveExplorers.reset();
    m_hostAccounts.reset();
    m_homeIntake.reset();
    m_filmInfoHolders.reset();
    // Comes after the objects that were given the notifier or a callback that reaches it:
    // downloads, explorers, host accounts, the intake and the film pages. A new user of home() has
    // to be reset above this line.
    m_home.reset();
    m_deviceGate.reset();
    m_coverCache.reset();
    m_desktopFullScreen.reset();
    // The intake was given both the link source and the texts, so these two outlast it.
    m_deepLinks.reset();
    m_strings.reset();
    // A container made later has already taken the pointer over and must stay current.
    if (g_current == this)
        g_current = nullptr;
}

AppContainer *AppContainer::current()
{
    return g_current;
}

Strings *AppContainer::strings()
{
    return lazy(m_strings, [this] { return std::make_unique<Strings>(locale(), settings()); });
}

DeepLinkIntake *AppContainer::deepLinks()
{
    return lazy(m_deepLinks, [this] { return std::make_unique<DeepLinkIntake>(paths().instanceSocketName()); });
}

void AppContainer::startMediaEngine()
{
    // Runs on a pool thread so that start-up need not wait. The cache folder is worked out
    // beforehand, on the calling thread, and captured by value; the task touches nothing of the
    // container, which may be gone by then.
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

DesktopFullScreen *AppContainer::desktopFullScreen()
{
    return lazy(m_desktopFullScreen, [] { return std::make_unique<DesktopFullScreen>(); });
}

DeviceGateState *AppContainer::deviceGate()
{
    return lazy(m_deviceGate, [this] { return std::make_unique<DeviceGateState>(verifyDevice()); });
}

HomeNotifier *AppContainer::home()
{
    return lazy(m_home, [this] {
        // The callback below holds a plain this, which will do because the container owns the
        // notifier and resets it in its own destructor.
        HomeNotifier::Dependencies deps;
        deps.library = library();
        deps.preferences = preferences();
        deps.sync = firebaseSync();
        deps.documentsDir = paths().documentsDir();
        deps.addresses = SourceAddresses::fromSettings(settings());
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
        deps.libraryFolder = paths().documentsDir() + QLatin1Char('/') + LibraryStorage::kLibraryFolderName;
        deps.recordDeviceSession = [this] { return recordCurrentDeviceSession(deviceIdService(), firebaseSync()); };
        deps.initialLink = [this] { return deepLinks()->initialLink(); };
        deps.preloadHostAccounts = [this] {
            // Both calls are made for their effect alone; the results are dropped.
            fshareCredentials()->get();
            pikpakCredentials()->get();
        };
        auto intake = std::make_unique<HomeIntake>(std::move(deps));
        // Connected before the intake is handed out. Qt ends the connection as soon as either
        // object is destroyed.
        connect(deepLinks(), &DeepLinkIntake::linkReceived, intake.get(), &HomeIntake::handleDeepLink);
        return intake;
    });
}

CoverCache *AppContainer::coverCache()
{
    return lazy(m_coverCache, [this] { return std::make_unique<CoverCache>(paths().dataDir() + QStringLiteral("/covers")); });
}

namespace {
// Download-all wants the copy made, not its path.
QCoro::Task<> downloadCopy(QPointer<FileDownloadService> downloads, MediaFile file)
{
    // An error and not a quiet return, or the caller would take a copy that was never made for
    // done.
    if (!downloads)
        throw std::runtime_error("the offline copies are gone");
    co_await downloads->downloadToLocal(std::move(file));
}
} // namespace

// Put together anew for each film page: the factory in filmInfoHolders() calls it for every
// notifier it makes.
FilmInfoNotifier::Dependencies AppContainer::filmInfoDependencies()
{
    FilmInfoNotifier::Dependencies deps;
    deps.resolver = resolverService();
    deps.api = apiClient();
    deps.home = home();
    deps.library = library();
    deps.players = videoPlayers();
    deps.addresses = SourceAddresses::fromSettings(settings());
    deps.imageServiceBase = settings().imageServiceBaseUrl;
    deps.metadataWebHost = settings().metadataWebHost;
    deps.metadataWebUrl = settings().metadataWebUrl;
    QPointer<FileDownloadService> downloads = fileDownloadService();
    deps.offline.localPath = [downloads](QString id) -> QCoro::Task<std::optional<QString>> {
        return downloads->getLocalPath(std::move(id));
    };
    // A plain lambda, not a coroutine: downloadCopy() gets the pointer and the file as parameters,
    // which live in its own frame while the download runs.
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

PlaybackSources *AppContainer::playbackSources()
{
    return lazy(m_playbackSources, [this] { return std::make_unique<AppPlaybackSources>(this); });
}

namespace {

// The account dialog's sign-in: a new Fshare session, handed to the session's owner.
QCoro::Task<> signInFshare(QPointer<ApiClient> api, QPointer<FshareVipSession> session, EmailCredentials account)
{
    // Without the API client the task ends with no error, and the session stays as it was.
    if (!api)
        co_return;
    FshareSession signedIn = co_await api->loginFshare(account.email, account.password);
    // Tested only now, since the session may have gone while the request was under way.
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
        // One class serves both e-mail hosts; what differs comes in as data, callbacks and
        // pointers to TokenStorage members. The signIn callback returns the task of a free
        // coroutine and passes it copies of its pointers, so nothing depends on the lambda while
        // the request is waiting.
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
        // Follows the Fshare entry, but both callbacks take their session from the resolver
        // service. The save and remove members must be the PikPak pair, or this dialog would
        // change the other host's stored account.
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
        // Here home() is called inside the callback, so making the accounts does not bring up the
        // library by itself.
        return std::make_unique<HostAccounts>(std::move(accounts), [this] { home()->syncPush(); });
    });
}

DriveExplorers *AppContainer::driveExplorers()
{
    return lazy(m_driveExplorers, [this] {
        // Both explorers are the same model over a different source, and they share one library
        // notifier.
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
        // The same folder that startMediaEngine() gives the spare engine, so a player finds one
        // cache whichever way its engine was made.
        setup.mediaCacheDir = mediaCacheDir();
        return std::make_unique<VideoPlayerRegistry>(std::move(setup));
    });
}

DownloadedFiles *AppContainer::downloadedFiles()
{
    return lazy(m_downloadedFiles, [this] {
        HomeNotifier *library = home();
        // The films are read through a callback at the time of asking, so the list sees the
        // library as it is then. The plain pointer holds because m_downloadedFiles is reset before
        // m_home.
        auto files = std::make_unique<DownloadedFiles>(fileDownloadService(),
                                                       [library] { return library->state().movieFiles(); });
        // Any change of the library's state invalidates the list, as films added or removed change
        // which files belong in it.
        QObject::connect(library, &HomeNotifier::stateChanged, files.get(), &DownloadedFiles::invalidate);
        return files;
    });
}
