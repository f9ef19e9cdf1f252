#include "app/QmlServices.h"

#include "app/AppContainer.h"

#include <QJSEngine>

namespace {

// QML creates its singletons without arguments, so they come from the container of this process.
template<typename T>
T *containerOwned(T *instance)
{
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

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

DeviceGateState *DeviceCheckSingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().deviceGate());
}

HomeNotifier *HomeNotifierSingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().home());
}

VideoPlayerRegistry *VideoPlayerRegistrySingleton::create(QQmlEngine *, QJSEngine *)
{
    return containerOwned(container().videoPlayers());
}

QmlLoginNotifier::QmlLoginNotifier(QObject *parent)
    : LoginNotifier(AppContainer::current() ? AppContainer::current()->authService() : nullptr,
                    AppContainer::current() ? AppContainer::current()->loginCodeService() : nullptr,
                    AppContainer::current() ? AppContainer::current()->tokenStorage() : nullptr, parent)
{
}
