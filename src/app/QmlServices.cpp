/*
 * Connects QML's singletons and state objects to the service container. Singletons that wrap a
 * container object return that same object to every engine, marked as C++-owned. The account
 * helpers are instead made anew for the engine that asks, with that engine as parent, and reach
 * the container through services or callbacks given to them here.
 */
#include "app/QmlServices.h"

#include "app/AppContainer.h"
#include "core/services/FirebaseSyncService.h"
#include "core/services/ResolverService.h"
#include "core/storage/CredentialEntries.h"
#include "features/home/HomeNotifier.h"
#include "features/login/DeviceLoginCode.h"
#include "features/settings/AccountActions.h"
#include "features/settings/AccountSession.h"
#include "features/settings/LoginHistory.h"
#include "features/settings/StorageAccounts.h"
#include "features/settings/SupportLinks.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

namespace {

// QML creates its singletons without arguments, so they come from the container of this process.
template<typename T>
T *containerOwned(T *instance)
{
    // An engine otherwise takes ownership of what a singleton factory returns and would delete the
    // container's object when the engine itself is destroyed.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

// The container must exist before an engine first asks for one of these singletons. The assertion
// names a broken start order in builds that have assertions on.
AppContainer &container()
{
    AppContainer *current = AppContainer::current();
    Q_ASSERT_X(current, "QML singletons", "a QML engine was started without a service container");
    return *current;
}

} // namespace

Strings *StringsSingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().strings());
}

LocaleNotifier *AppLocaleSingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().locale());
}

ThemeModeNotifier *ThemeModeSingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().themeMode());
}

DesktopFullScreen *DesktopFullScreenSingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().desktopFullScreen());
}

// QML has to get the container's own gate, because the startup code watches the phase of that same
// object to learn when the home screen is showing.
DeviceGateState *DeviceCheckSingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().deviceGate());
}

// The same notifier whose library load is started before the screens are loaded, so QML finds it
// loading or loaded instead of beginning again.
HomeNotifier *HomeNotifierSingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().home());
}

// Startup registers the command line's files in this same object before it pushes the player
// route, so the id in the route refers to a record held here.
VideoPlayerRegistry *VideoPlayerRegistrySingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().videoPlayers());
}

HomeIntake *HomeIntakeSingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().homeIntake());
}

PlaybackSources *PlaybackSourcesSingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().playbackSources());
}

HostAccounts *HostAccountsSingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().hostAccounts());
}

DriveExplorers *DriveExplorersSingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().driveExplorers());
}

// The account screens' helpers belong to the QML engine that asked for them.
AccountSession *AccountSessionSingleton::create(QQmlEngine *engine, QJSEngine *)
{
    // The engine is the QObject parent, so the session object is deleted with it, while the token
    // storage comes from the container.
    return new AccountSession(container().tokenStorage(), engine);
}

DeviceLoginCode *DeviceLoginCodeSingleton::create(QQmlEngine *engine, QJSEngine *)
{
    AppContainer *c = &container();
    return new DeviceLoginCode(c->loginCodeService(), c->tokenStorage(), engine);
}

AccountActions *AccountActionsSingleton::create(QQmlEngine *engine, QJSEngine *)
{
    // The callbacks below can run long after this call. They hold the container through a
    // QPointer, which turns null when it is destroyed, and they then do nothing.
    QPointer<AppContainer> c = &container();
    return new AccountActions(
        {
            .tokens = c->tokenStorage(),
            .auth = c->authService(),
            .sync = c->firebaseSync(),
            .clearVipSessions = [c] { if (c) c->resolverService()->clearVipSessions(); },
            .invalidateVipAccounts =
                [c] {
                    if (!c)
                        return;
                    // Covers both kinds of Fshare and PikPak credentials, the plain and the
                    // suggested ones; dropping only one kind would leave the other in use after
                    // the accounts have changed.
                    c->fshareCredentials()->invalidate();
                    c->pikpakCredentials()->invalidate();
                    c->fshareSuggestedCredentials()->invalidate();
                    c->pikpakSuggestedCredentials()->invalidate();
                },
            .clearLibrary = [c] { if (c) c->home()->clearCache(); },
        },
        engine);
}

// The recording callback captures the two services now, when the helper is made, so calling it
// later does not go through the container again.
LoginHistory *LoginHistorySingleton::create(QQmlEngine *engine, QJSEngine *)
{
    QPointer<AppContainer> c = &container();
    return new LoginHistory(
        {
            .recordCurrentDeviceSession = [ids = c->deviceIdService(), sync = c->firebaseSync()] {
                return recordCurrentDeviceSession(ids, sync);
            },
            .deviceIds = c->deviceIdService(),
            .sync = c->firebaseSync(),
        },
        engine);
}

// The credential services are passed directly, but a push goes through the home notifier, looked
// up at call time and skipped once the container is gone.
StorageAccounts *StorageAccountsSingleton::create(QQmlEngine *engine, QJSEngine *)
{
    QPointer<AppContainer> c = &container();
    return new StorageAccounts(
        {
            .fshare = c->fshareCredentials(),
            .pikpak = c->pikpakCredentials(),
            .webdav = c->webdavCredentials(),
            .push = [c] { if (c) c->home()->syncPush(); },
        },
        engine);
}

// Takes just the three values it needs from the settings, so the helper has no tie to the
// container itself.
SupportLinks *SupportLinksSingleton::create(QQmlEngine *engine, QJSEngine *)
{
    const AppSettings &s = container().settings();
    return new SupportLinks(s.makerDomain, s.websiteUrl, s.fanpageUrl, engine);
}

// Unlike the singletons above, this one accepts a missing container and passes null services to
// its base class, so it can be made without the assertion firing.
QmlLoginNotifier::QmlLoginNotifier(QObject *parent)
    : LoginNotifier(AppContainer::current() ? AppContainer::current()->authService() : nullptr,
                    AppContainer::current() ? AppContainer::current()->loginCodeService() : nullptr,
                    AppContainer::current() ? AppContainer::current()->tokenStorage() : nullptr, parent)
{
}

QmlEpisodeDownloadState::QmlEpisodeDownloadState(QObject *parent)
    : EpisodeDownloadState(container().fileDownloadService(), SourceAddresses::fromSettings(container().settings()), {},
                           parent)
{
}

// The registry is fetched once, when the object is made, and captured by the callback, so it has
// to outlive this object.
QmlDownloadsSectionState::QmlDownloadsSectionState(QObject *parent)
    : DownloadsSectionState(
          container().downloadedFiles(), container().fileDownloadService(),
          [players = container().videoPlayers()](const MediaFile &file) { players->registerFile(file); }, parent)
{
}
