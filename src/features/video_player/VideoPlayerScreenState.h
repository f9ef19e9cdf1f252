#pragma once

#include "core/models/MediaFile.h"
#include "features/video_player/PlaybackSources.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class DesktopFullScreen;
class DisplayAwake;
class MediaPlayer;
class VideoPlayerController;
class VideoPlayerRegistry;

// The state of the player screen for one file id: turns the file's source path into a play address
// (an offline copy, the WebDAV address with its authorisation, a host or server address, or the
// path itself), drives a VideoPlayerController, answers the keyboard, toggles the window's full
// screen, saves the position when the window goes to the background, keeps the display awake while
// the video plays, and offers the next file of the playlist with a 5-second countdown when a file
// ends. Everything the screen does after a wait is dropped when the screen has gone meanwhile.
class VideoPlayerScreenState : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/video_player/MediaPlayer.h")
    Q_MOC_INCLUDE("features/video_player/VideoPlayerController.h")
    Q_MOC_INCLUDE("features/video_player/VideoPlayerRegistry.h")
    Q_MOC_INCLUDE("ui/widgets/DesktopFullScreen.h")
    QML_ELEMENT
    Q_PROPERTY(QString fileId READ fileId WRITE setFileId NOTIFY fileIdChanged)
    Q_PROPERTY(VideoPlayerRegistry *registry READ registry WRITE setRegistry NOTIFY collaboratorsChanged)
    Q_PROPERTY(PlaybackSources *sources READ sources WRITE setSources NOTIFY collaboratorsChanged)
    Q_PROPERTY(DesktopFullScreen *fullScreen READ fullScreen WRITE setFullScreen NOTIFY collaboratorsChanged)
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY collaboratorsChanged)

    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(VideoPlayerController *controller READ controller NOTIFY controllerChanged)
    Q_PROPERTY(MediaPlayer *player READ player NOTIFY controllerChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY nextChanged)
    Q_PROPERTY(bool showNextOverlay READ showNextOverlay NOTIFY nextChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(bool displayHeld READ displayHeld NOTIFY displayHeldChanged)

public:
    static constexpr int kCountdownSeconds = 5;
    static constexpr double kSeekStepSeconds = 10.0;
    static constexpr double kVolumeStep = 10.0;

    explicit VideoPlayerScreenState(QObject *parent = nullptr);
    // The screen's end: stops the timers, leaves full screen, ends the display hold and closes the
    // controller (which saves the position once more).
    ~VideoPlayerScreenState() override;

    QString fileId() const { return m_fileId; }
    void setFileId(const QString &id);
    VideoPlayerRegistry *registry() const { return m_registry; }
    void setRegistry(VideoPlayerRegistry *registry);
    PlaybackSources *sources() const { return m_sources; }
    void setSources(PlaybackSources *sources);
    DesktopFullScreen *fullScreen() const { return m_fullScreen; }
    void setFullScreen(DesktopFullScreen *fullScreen);
    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);

    QString title() const;
    VideoPlayerController *controller() const { return m_controller; }
    MediaPlayer *player() const;
    bool hasError() const { return m_hasError; }
    QString errorMessage() const { return m_errorMessage; }
    QString nextTitle() const { return m_nextFile ? m_nextFile->displayName() : QString(); }
    bool showNextOverlay() const { return m_showNextOverlay && m_nextFile.has_value(); }
    int countdown() const { return m_countdown; }
    bool displayHeld() const;
    // The file that is playing, with its play address as path (tests, benchmarks).
    std::optional<MediaFile> currentFile() const { return m_currentFile; }

    // Looks the file up and starts playing it (once; the screen calls it when it is first shown).
    Q_INVOKABLE void start();
    // The overlay's buttons: the next file now (after the account checks), or no next file.
    Q_INVOKABLE void playNext();
    Q_INVOKABLE void cancelNext();
    // The top bar's back button: pause, save the position, leave.
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void togglePlay();
    // Seeks by a number of seconds from the current position, never before the start.
    Q_INVOKABLE void seekBy(double seconds);
    // A key pressed (or repeated) over the video. True when the key was the player's.
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat);

    // The same steps as start(), finishing when the file plays or the error page shows.
    QCoro::Task<void> startAndWait();
    // playNext() finishing once the route to the next file has been asked for (or refused).
    QCoro::Task<void> playNextAndWait();

Q_SIGNALS:
    void fileIdChanged();
    void collaboratorsChanged();
    void titleChanged();
    void controllerChanged();
    void errorChanged();
    void nextChanged();
    void countdownChanged();
    void displayHeldChanged();
    // The screen asks its route to be left (back button, Escape, Q).
    void leaveRequested();
    // The screen asks its route to be replaced by another (the next file).
    void replaceRequested(const QString &path);
    // The file plays (its controller has finished opening it).
    void started();

private:
    QCoro::Task<std::optional<PlayAddress>> choosePlayAddress(MediaFile file);
    void showError(const QString &message);
    void onVideoCompleted();
    void onVideoError(const QString &text);
    void onCountdownTick();
    void leaveOnce();
    void saveNow();
    void pauseNow();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void onWindowVisibilityChanged(QWindow::Visibility visibility);
    void updateDisplayHold();
    void closeController();

    QString m_fileId;
    QPointer<VideoPlayerRegistry> m_registry;
    QPointer<PlaybackSources> m_sources;
    QPointer<DesktopFullScreen> m_fullScreen;
    QPointer<QWindow> m_window;
    QMetaObject::Connection m_windowActive;
    QMetaObject::Connection m_windowVisibility;

    bool m_started = false;
    std::optional<MediaFile> m_currentFile;
    bool m_webDav = false; // the file plays from the user's WebDAV server
    QPointer<VideoPlayerController> m_controller;
    bool m_hasError = false;
    QString m_errorMessage;
    bool m_exiting = false;
    std::optional<MediaFile> m_nextFile;
    bool m_showNextOverlay = false;
    int m_countdown = kCountdownSeconds;
    QTimer m_countdownTimer;
    QWindow::Visibility m_visibilityBeforeFullScreen = QWindow::Windowed;
    std::unique_ptr<DisplayAwake> m_displayAwake;
};
