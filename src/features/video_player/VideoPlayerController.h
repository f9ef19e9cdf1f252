#pragma once

#include "core/models/MediaFile.h"

#include <QCoroTask>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

class MediaPlayer;
class LibraryThread;
class PreferencesStore;

// Drives one media-engine player for one file: opens the play address, resumes at the saved
// position, configures subtitle rendering and style, saves the position and the reading progress
// every 5 seconds and when disposed, and reports completion and engine errors. Made by the player
// screen for each file it plays and disposed when that file's playback ends.
class VideoPlayerController : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/video_player/MediaPlayer.h")
    QML_ELEMENT
    QML_UNCREATABLE("made by VideoPlayerRegistry::createController")
    Q_PROPERTY(MediaPlayer *player READ player CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int subFontSize READ subFontSize WRITE setSubFontSize NOTIFY subFontSizeChanged)
    Q_PROPERTY(bool subBgEnabled READ subBgEnabled WRITE setSubtitleBgEnabled NOTIFY subBgEnabledChanged)

public:
    static constexpr int kDefaultSubFontSize = 65;
    static constexpr int kMinSubFontSize = 30;
    static constexpr int kMaxSubFontSize = 120;
    static constexpr int kSaveIntervalMs = 5000;
    static constexpr std::chrono::milliseconds kResumeWait{10000};
    static constexpr double kResumeThresholdSeconds = 5.0;

    // What a controller needs of the program: the store of subtitle settings and the library's
    // store of saved positions (without one, nothing of it is read or saved), the engine's cache
    // folder, and how long a resume waits for the file's length to become known.
    struct Setup {
        PreferencesStore *preferences = nullptr;
        LibraryThread *library = nullptr;
        QString mediaCacheDir;
        std::chrono::milliseconds resumeWait = kResumeWait;
    };

    // `file.path` is already the play address; `file.name` keys the saved progress.
    VideoPlayerController(Setup setup, MediaFile file, QMap<QString, QString> httpHeaders = {},
                          QObject *parent = nullptr);
    ~VideoPlayerController() override;

    const MediaFile &file() const { return m_file; }
    MediaPlayer *player() const { return m_player; }
    QString title() const;
    int subFontSize() const { return m_subFontSize; }
    bool subBgEnabled() const { return m_subBgEnabled; }
    bool isDisposed() const { return m_disposed; }

    // Called when the engine reports the end of the file, and with each error text it reports.
    std::function<void()> onCompleted;
    std::function<void(const QString &)> onError;

    // Loads the settings, opens the file and resumes. Throws PlaybackError when the file cannot be
    // opened; returns quietly when the controller is disposed meanwhile.
    QCoro::Task<void> init();
    // Saves a last time and releases the engine.
    QCoro::Task<void> dispose();

    void setSubFontSize(int size);
    void setSubtitleBgEnabled(bool on);
    Q_INVOKABLE void reapplySubtitleStyle();
    // Saves the current position and progress now (the periodic save, also used by the screen).
    Q_INVOKABLE void save();

    // The clock form of a position (whole seconds), for the screen's position and length.
    Q_INVOKABLE QString clock(double seconds) const;

    // For QML: runs init() and reports the outcome through started() or initFailed().
    Q_INVOKABLE void start();
    // For QML: disposes, then deletes the controller.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void subFontSizeChanged();
    void subBgEnabledChanged();
    void started();
    void initFailed(const QString &message);
    void completed();
    void errorOccurred(const QString &message);

private:
    void saveValues(double position, double duration);
    QCoro::Task<void> seekWhenReady(double target);
    QCoro::Task<void> configureSubtitle();
    QCoro::Task<bool> applySubtitleBg();
    void startPeriodicSave();
    void subscribeCompletion();

    MediaFile m_file;
    QMap<QString, QString> m_httpHeaders;
    MediaPlayer *m_player;
    PreferencesStore *m_preferences = nullptr;
    LibraryThread *m_library = nullptr;
    std::chrono::milliseconds m_resumeWait;
    int m_subFontSize = kDefaultSubFontSize;
    bool m_subBgEnabled = false;
    bool m_disposed = false;
    QTimer *m_saveTimer = nullptr;
    QMetaObject::Connection m_completedSubscription;
    QMetaObject::Connection m_errorSubscription;
};
