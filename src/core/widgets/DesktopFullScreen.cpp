/*
 * Hands QML the container's existing object, marked C++-owned so that the engine's garbage
 * collector leaves it alone.
 */
#include "core/widgets/DesktopFullScreen.h"

#include "app/AppContainer.h"

#include <QJSEngine>

DesktopFullScreen *DesktopFullScreen::create(QQmlEngine *, QJSEngine *)
{
    auto *instance = AppContainer::current()->desktopFullScreen();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}
