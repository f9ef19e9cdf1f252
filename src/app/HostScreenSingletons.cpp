// The QML singletons of the host account dialogs and the drive explorers hand out the container's
// instances (owned by the container, never by the QML engine).
#include "app/AppContainer.h"
#include "features/drive_explorer/DriveExplorers.h"
#include "features/host_accounts/HostAccounts.h"

#include <QJSEngine>

HostAccounts *HostAccounts::create(QQmlEngine *, QJSEngine *)
{
    auto *instance = AppContainer::current()->hostAccounts();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

DriveExplorers *DriveExplorers::create(QQmlEngine *, QJSEngine *)
{
    auto *instance = AppContainer::current()->driveExplorers();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}
