#pragma once

// What QML reaches of the service container: each singleton hands out the container's own instance
// (the container keeps ownership), and the state holders that QML creates itself are made here with
// their services. The classes themselves know nothing of QML registration or of the container.

#include "app/gate/DeviceGateState.h"
#include "core/l10n/Strings.h"
#include "core/theme/LocaleNotifier.h"
#include "core/theme/ThemeModeNotifier.h"
#include "core/widgets/DesktopFullScreen.h"
#include "features/home/HomeNotifier.h"
#include "features/login/LoginNotifier.h"
#include "features/video_player/VideoPlayerRegistry.h"

#include <QObject>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

struct StringsSingleton {
    Q_GADGET
    QML_FOREIGN(Strings)
    QML_NAMED_ELEMENT(Strings)
    QML_SINGLETON
public:
    static Strings *create(QQmlEngine *, QJSEngine *);
};

struct AppLocaleSingleton {
    Q_GADGET
    QML_FOREIGN(LocaleNotifier)
    QML_NAMED_ELEMENT(AppLocale)
    QML_SINGLETON
public:
    static LocaleNotifier *create(QQmlEngine *, QJSEngine *);
};

struct ThemeModeSingleton {
    Q_GADGET
    QML_FOREIGN(ThemeModeNotifier)
    QML_NAMED_ELEMENT(ThemeMode)
    QML_SINGLETON
public:
    static ThemeModeNotifier *create(QQmlEngine *, QJSEngine *);
};

struct DesktopFullScreenSingleton {
    Q_GADGET
    QML_FOREIGN(DesktopFullScreen)
    QML_NAMED_ELEMENT(DesktopFullScreen)
    QML_SINGLETON
public:
    static DesktopFullScreen *create(QQmlEngine *, QJSEngine *);
};

struct DeviceCheckSingleton {
    Q_GADGET
    QML_FOREIGN(DeviceGateState)
    QML_NAMED_ELEMENT(DeviceCheck)
    QML_SINGLETON
public:
    static DeviceGateState *create(QQmlEngine *, QJSEngine *);
};

struct HomeNotifierSingleton {
    Q_GADGET
    QML_FOREIGN(HomeNotifier)
    QML_NAMED_ELEMENT(HomeNotifier)
    QML_SINGLETON
public:
    static HomeNotifier *create(QQmlEngine *, QJSEngine *);
};

struct VideoPlayerRegistrySingleton {
    Q_GADGET
    QML_FOREIGN(VideoPlayerRegistry)
    QML_NAMED_ELEMENT(VideoPlayerRegistry)
    QML_SINGLETON
public:
    static VideoPlayerRegistry *create(QQmlEngine *, QJSEngine *);
};

// `LoginNotifier {}` in QML: a sign-in state machine on the running program's services, made whenever
// a sheet opens and dropped when it closes.
class QmlLoginNotifier : public LoginNotifier {
    Q_OBJECT
    QML_NAMED_ELEMENT(LoginNotifier)
public:
    explicit QmlLoginNotifier(QObject *parent = nullptr);
};
