#pragma once

#include "app/services/CoreServices.h"

#include "features/film_info/FilmInfoNotifier.h"

#include <QObject>
#include <memory>
#include <optional>

class Strings;
class DeepLinkIntake;
class DesktopFullScreen;
class DeviceGateState;
class HomeNotifier;
class HomeIntake;
class CoverCache;
class AppPlaybackSources;
class PlaybackSources;
class HostAccounts;
class DriveExplorers;
class VideoPlayerRegistry;
class FilmInfoHolders;
class DownloadedFiles;

// The service container: owns the long-lived services of one program run, each created on first
// use and kept until the container goes away. main() makes one; every test makes its own with a
// temporary data dir and settings pointing at the development back end. The services that need no
// window come from CoreServices; this adds the screens' own.
class AppContainer : public CoreServices {
    Q_OBJECT
public:
    AppContainer(AppSettings settings, AppPaths paths, QObject *parent = nullptr);
    ~AppContainer() override;

    // The container of this process (the last one created and not yet destroyed). Only the QML
    // singletons (app/QmlServices) ask for it: QML creates them without arguments.
    static AppContainer *current();

    // The interface texts QML reads, in the chosen language.
    Strings *strings();
    DeepLinkIntake *deepLinks();
    DesktopFullScreen *desktopFullScreen();

    // The state of the page that waits for the device check.
    DeviceGateState *deviceGate();

    // The library store.
    HomeNotifier *home();
    // The home screen's intake (codes, links, addresses, local files) and sign-in state.
    HomeIntake *homeIntake();
    // The disk cache of cover images shared by every screen.
    CoverCache *coverCache();

    // What the player screen asks before it plays a library file (offline copy, play addresses,
    // account checks).
    PlaybackSources *playbackSources();

    // The user's host accounts (dialogs and the check in front of host files) and the explorers of
    // the user's own drives.
    HostAccounts *hostAccounts();
    DriveExplorers *driveExplorers();
    // The records of all offline copies (recomputed when the library changes).
    DownloadedFiles *downloadedFiles();

    // The files handed to the player screen, and the setup of its controllers.
    VideoPlayerRegistry *videoPlayers();
    // The film-info screens' state holders, one per group id shown, and what each is made with.
    FilmInfoHolders *filmInfoHolders();
    FilmInfoNotifier::Dependencies filmInfoDependencies();

    // Start-up step: the media engine, once per process, and a spare engine for the first player.
    // Loading the engine's library takes a while, so it happens beside the interface thread; a
    // player that opens first waits for it. A failure is logged and only playback fails.
    void startMediaEngine();

private:
    std::unique_ptr<Strings> m_strings;
    std::unique_ptr<DeepLinkIntake> m_deepLinks;
    std::unique_ptr<DesktopFullScreen> m_desktopFullScreen;
    std::unique_ptr<DeviceGateState> m_deviceGate;
    std::unique_ptr<HomeNotifier> m_home;
    std::unique_ptr<HomeIntake> m_homeIntake;
    std::unique_ptr<CoverCache> m_coverCache;
    std::unique_ptr<AppPlaybackSources> m_playbackSources;
    std::unique_ptr<HostAccounts> m_hostAccounts;
    std::unique_ptr<DriveExplorers> m_driveExplorers;
    std::unique_ptr<VideoPlayerRegistry> m_videoPlayers;
    std::unique_ptr<FilmInfoHolders> m_filmInfoHolders;
    std::unique_ptr<DownloadedFiles> m_downloadedFiles;
};
