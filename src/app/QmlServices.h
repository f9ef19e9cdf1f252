/*
 * Declares to QML the types it can reach in the service container. Each singleton struct is only a
 * registration record: QML_FOREIGN names the real class, and the engine calls the static create
 * function instead of making an object itself. The classes at the end are ordinary elements, which
 * QML instantiates as often as it names them and which add nothing to their base class but a
 * constructor that finds the services.
 */
#pragma once

// What QML reaches of the service container: each singleton hands out the container's own instance
// (the container keeps ownership), and the state holders that QML creates itself are made here with
// their services. The classes themselves know nothing of QML registration or of the container.

#include "app/gate/DeviceGateState.h"
#include "ui/l10n/Strings.h"
#include "core/theme/LocaleNotifier.h"
#include "core/theme/ThemeModeNotifier.h"
#include "ui/widgets/DesktopFullScreen.h"
#include "features/drive_explorer/DriveExplorers.h"
#include "features/film_info/EpisodeDownloadState.h"
#include "features/home/HomeIntake.h"
#include "features/home/HomeNotifier.h"
#include "features/host_accounts/HostAccounts.h"
#include "features/login/DeviceLoginCode.h"
#include "features/settings/AccountActions.h"
#include "features/settings/AccountSession.h"
#include "features/settings/sections/DownloadsSectionState.h"
#include "features/settings/LoginHistory.h"
#include "features/settings/StorageAccounts.h"
#include "features/settings/SupportLinks.h"
#include "features/video_player/PlaybackSources.h"
#include "features/login/LoginNotifier.h"
#include "features/video_player/VideoPlayerRegistry.h"

#include <QObject>
#include <QtQml/qqml.h>

// Forward declarations are enough, since the factories only take pointers to the engines.
class QJSEngine;
class QQmlEngine;

// The engine finds the factory by its exact name and signature, and the return type has to be the
// foreign class, so a new singleton should copy this shape.
struct StringsSingleton {
    Q_GADGET
    QML_FOREIGN(Strings)
    QML_NAMED_ELEMENT(Strings)
    QML_SINGLETON
public:
    // The macros above leave the access private, even in a struct; without the public label the
    // registration code could not call this function.
    static Strings *create(QQmlEngine *, QJSEngine *);
};

// QML knows this one as AppLocale, not by its C++ class name, so renaming the element breaks the
// QML that uses it.
struct AppLocaleSingleton {
    Q_GADGET
    QML_FOREIGN(LocaleNotifier)
    QML_NAMED_ELEMENT(AppLocale)
    QML_SINGLETON
public:
    static LocaleNotifier *create(QQmlEngine *, QJSEngine *);
};

// Also registered under a name of its own: QML writes ThemeMode for the ThemeModeNotifier object.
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

// QML writes DeviceCheck for the DeviceGateState object that the startup code knows as the
// container's device gate.
struct DeviceCheckSingleton {
    Q_GADGET
    QML_FOREIGN(DeviceGateState)
    QML_NAMED_ELEMENT(DeviceCheck)
    QML_SINGLETON
public:
    static DeviceGateState *create(QQmlEngine *, QJSEngine *);
};

// The library state behind this object is shared with C++ code such as the show command, which
// searches its groups, so QML and C++ see the same library.
struct HomeNotifierSingleton {
    Q_GADGET
    QML_FOREIGN(HomeNotifier)
    QML_NAMED_ELEMENT(HomeNotifier)
    QML_SINGLETON
public:
    static HomeNotifier *create(QQmlEngine *, QJSEngine *);
};

// Shared with the code that opens the player from the command line; a registry per engine would
// not hold the files registered there.
struct VideoPlayerRegistrySingleton {
    Q_GADGET
    QML_FOREIGN(VideoPlayerRegistry)
    QML_NAMED_ELEMENT(VideoPlayerRegistry)
    QML_SINGLETON
public:
    static VideoPlayerRegistry *create(QQmlEngine *, QJSEngine *);
};

struct HomeIntakeSingleton {
    Q_GADGET
    QML_FOREIGN(HomeIntake)
    QML_NAMED_ELEMENT(HomeIntake)
    QML_SINGLETON
public:
    static HomeIntake *create(QQmlEngine *, QJSEngine *);
};

struct PlaybackSourcesSingleton {
    Q_GADGET
    QML_FOREIGN(PlaybackSources)
    QML_NAMED_ELEMENT(PlaybackSources)
    QML_SINGLETON
public:
    static PlaybackSources *create(QQmlEngine *, QJSEngine *);
};

// One object for the whole process, like the singletons above, so what one engine changes in it is
// there for another.
struct HostAccountsSingleton {
    Q_GADGET
    QML_FOREIGN(HostAccounts)
    QML_NAMED_ELEMENT(HostAccounts)
    QML_SINGLETON
public:
    static HostAccounts *create(QQmlEngine *, QJSEngine *);
};

struct DriveExplorersSingleton {
    Q_GADGET
    QML_FOREIGN(DriveExplorers)
    QML_NAMED_ELEMENT(DriveExplorers)
    QML_SINGLETON
public:
    static DriveExplorers *create(QQmlEngine *, QJSEngine *);
};

// From here on, create makes a new object with the engine as its parent. Two engines therefore
// have separate helpers, though these work on the same container services.
struct AccountSessionSingleton {
    Q_GADGET
    QML_FOREIGN(AccountSession)
    QML_NAMED_ELEMENT(AccountSession)
    QML_SINGLETON
public:
    static AccountSession *create(QQmlEngine *, QJSEngine *);
};

struct DeviceLoginCodeSingleton {
    Q_GADGET
    QML_FOREIGN(DeviceLoginCode)
    QML_NAMED_ELEMENT(DeviceLoginCode)
    QML_SINGLETON
public:
    static DeviceLoginCode *create(QQmlEngine *, QJSEngine *);
};

// Its actions reach several services, handed over as pointers and callbacks, so a new action that
// needs another service is wired up in create.
struct AccountActionsSingleton {
    Q_GADGET
    QML_FOREIGN(AccountActions)
    QML_NAMED_ELEMENT(AccountActions)
    QML_SINGLETON
public:
    static AccountActions *create(QQmlEngine *, QJSEngine *);
};

struct LoginHistorySingleton {
    Q_GADGET
    QML_FOREIGN(LoginHistory)
    QML_NAMED_ELEMENT(LoginHistory)
    QML_SINGLETON
public:
    static LoginHistory *create(QQmlEngine *, QJSEngine *);
};

// The credentials it works on stay in the container; only the helper object itself goes away with
// the engine.
struct StorageAccountsSingleton {
    Q_GADGET
    QML_FOREIGN(StorageAccounts)
    QML_NAMED_ELEMENT(StorageAccounts)
    QML_SINGLETON
public:
    static StorageAccounts *create(QQmlEngine *, QJSEngine *);
};

// Filled from the settings when the engine first asks for it.
struct SupportLinksSingleton {
    Q_GADGET
    QML_FOREIGN(SupportLinks)
    QML_NAMED_ELEMENT(SupportLinks)
    QML_SINGLETON
public:
    static SupportLinks *create(QQmlEngine *, QJSEngine *);
};

// `LoginNotifier {}` in QML: a sign-in state machine on the running program's services, made whenever
// a sheet opens and dropped when it closes.
class QmlLoginNotifier : public LoginNotifier {
    Q_OBJECT
    QML_NAMED_ELEMENT(LoginNotifier)
public:
    // QML makes elements through the default constructor, so the parent has to keep its default
    // value.
    explicit QmlLoginNotifier(QObject *parent = nullptr);
};

// `EpisodeDownloadState {}` and `DownloadsSectionState {}` in QML: the offline-copy controls' state on
// the running program's services.
class QmlEpisodeDownloadState : public EpisodeDownloadState {
    Q_OBJECT
    QML_NAMED_ELEMENT(EpisodeDownloadState)
public:
    explicit QmlEpisodeDownloadState(QObject *parent = nullptr);
};

// The QML name is that of the base class; the prefixed C++ name exists only to hold the
// constructor that supplies the services.
class QmlDownloadsSectionState : public DownloadsSectionState {
    Q_OBJECT
    QML_NAMED_ELEMENT(DownloadsSectionState)
public:
    explicit QmlDownloadsSectionState(QObject *parent = nullptr);
};
