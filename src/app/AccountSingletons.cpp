// The QML singletons of the account screens (sign-in sheet, device code dialog, settings), made
// from the services of the running program's container.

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

#include <QQmlEngine>

namespace {

// Not a lambda coroutine: the compiler in use mishandles their captures.
QCoro::Task<> recordThisDevice(QPointer<AppContainer> container)
{
    // The pointer is a parameter and so lives in the coroutine's own frame. With the container
    // gone the task ends without doing anything.
    if (container)
        co_await recordCurrentDeviceSession(*container);
}

} // namespace

// The QML engine calls create() when the singleton is first used. A container must exist by then:
// current() is null without one, and its result is used unchecked.
AccountSession *AccountSession::create(QQmlEngine *engine, QJSEngine *)
{
    return new AccountSession(AppContainer::current()->tokenStorage(), engine);
}

DeviceLoginCode *DeviceLoginCode::create(QQmlEngine *engine, QJSEngine *)
{
    AppContainer *c = AppContainer::current();
    return new DeviceLoginCode(c->loginCodeService(), c->tokenStorage(), engine);
}

AccountActions *AccountActions::create(QQmlEngine *engine, QJSEngine *)
{
    // The lambdas below run later, perhaps after the container is gone, so they hold a QPointer
    // and test it. The plain members are fetched now, while it exists.
    QPointer<AppContainer> c = AppContainer::current();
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
                    // Stored and suggested accounts of both hosts are four separate holders, each
                    // invalidated on its own; a further one has to be added here by hand.
                    c->fshareCredentials()->invalidate();
                    c->pikpakCredentials()->invalidate();
                    c->fshareSuggestedCredentials()->invalidate();
                    c->pikpakSuggestedCredentials()->invalidate();
                },
            .clearLibrary = [c] { if (c) c->home()->clearCache(); },
        },
        engine);
}

LoginHistory *LoginHistory::create(QQmlEngine *engine, QJSEngine *)
{
    // The first callback hands its pointer on by value to recordThisDevice(), so the task does not
    // lean on the lambda's capture once it has suspended.
    QPointer<AppContainer> c = AppContainer::current();
    return new LoginHistory(
        {
            .recordCurrentDeviceSession = [c] { return recordThisDevice(c); },
            .deviceIds = c->deviceIdService(),
            .sync = c->firebaseSync(),
        },
        engine);
}

StorageAccounts *StorageAccounts::create(QQmlEngine *engine, QJSEngine *)
{
    // The push callback goes through home(), which makes the library's notifier if nothing has
    // asked for it yet.
    QPointer<AppContainer> c = AppContainer::current();
    return new StorageAccounts(
        {
            .fshare = c->fshareCredentials(),
            .pikpak = c->pikpakCredentials(),
            .webdav = c->webdavCredentials(),
            .push = [c] { if (c) c->home()->syncPush(); },
        },
        engine);
}

SupportLinks *SupportLinks::create(QQmlEngine *engine, QJSEngine *)
{
    const AppSettings &s = AppContainer::current()->settings();
    return new SupportLinks(s.makerDomain, s.websiteUrl, s.fanpageUrl, engine);
}
