#pragma once

#include "core/utils/OneShot.h"
#include "features/video_player/MediaTrack.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <stdexcept>

class MpvCore;
class LoopbackProxy;

// A failure to open or play a media address, with a text meant for the player screen.
class PlaybackError : public std::runtime_error {
public:
    explicit PlaybackError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One media-engine player (libmpv) on the interface thread. Every request is asynchronous: the
// engine is created on a worker thread (requests made meanwhile wait for it), property writes,
// commands and reads are answered through the engine's event queue, which is drained on the
// interface thread whenever the engine signals that events are waiting. Position, duration, pause
// state and the track list are observed and cached, so reading them never waits on the engine.
class MediaPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by VideoPlayerController")
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool paused READ isPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool completed READ isCompleted NOTIFY completedChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)

public:
    struct Reply {
        int error = 0; // 0 or a negative engine error code
        QVariant value;
        bool ok() const { return error >= 0; }
    };

    // Takes the spare engine made with the player's option table, or starts creating one. `cacheDir` holds the on-disk cache
    // of network streams. When the engine cannot be created, every request fails (open() with the
    // reason, errorString()).
    explicit MediaPlayer(const QString &cacheDir, QObject *parent = nullptr);
    ~MediaPlayer() override;

    // The options the engine is created with, in order.
    static QList<QPair<QByteArray, QByteArray>> engineOptions(const QString &cacheDir);
    // Makes an engine for the next player ahead of time (beside the calling thread), so that
    // opening takes it at once.
    static void prepareSpareEngine(const QString &cacheDir);

    QString errorString() const { return m_createError; }
    // The engine, once created (null before, and when creation failed).
    std::shared_ptr<MpvCore> core() const { return m_core; }

    double position() const { return m_position; }
    double duration() const { return m_duration; }
    bool isPaused() const { return m_paused; }
    bool isCompleted() const { return m_completed; }
    bool isLoaded() const { return m_loaded; }
    double volume() const { return m_volume; }

    // The file's tracks as the engine reports them (empty until it has reported them once).
    MediaTrackList tracks() const { return m_tracks; }
    bool hasTrackList() const { return m_hasTrackList; }
    // "auto" and "no" first, then the tracks of the type; empty until the track list is known.
    MediaTrackList tracksOfType(const QString &type) const;
    // The id of the selected track of the type, or "no".
    QString currentTrack(const QString &type) const;

    // Sets a property by name to a text value. Answers the engine's error code (0 on success).
    QCoro::Task<int> setProperty(const QString &name, const QString &value);
    // The same without waiting for the answer.
    void setPropertyLater(const QString &name, const QString &value);
    QCoro::Task<Reply> getProperty(const QString &name);
    QCoro::Task<int> command(const QStringList &arguments);

    // Opens an address (a local path or a URL) with extra HTTP headers for every request made for it,
    // starting playback at once or paused. A web address is fetched through the loopback proxy:
    // redirects lead only to web addresses, and headers other than plain ones never follow one to
    // another origin; a playlist from the network cannot name local files. Finishes when the file is loaded; throws PlaybackError
    // when it cannot be opened (or the player is disposed meanwhile). When a video surface is
    // attached, waits first (briefly) until it can draw, because the engine switches video off for
    // a file opened without a render target.
    QCoro::Task<void> open(const QString &address, const QMap<QString, QString> &httpHeaders, bool play);
    QCoro::Task<int> play();
    QCoro::Task<int> pause();
    // Seeks to an absolute position and finishes when playback has restarted there (or the seek failed).
    QCoro::Task<bool> seek(double seconds);
    // Stops the file (while the surface still draws), then the engine, and releases it; emits
    // disposed() once the file has stopped and finishes once the engine is destroyed. Later
    // requests fail at once.
    QCoro::Task<void> dispose();
    bool isDisposed() const { return m_disposed; }

    // For the screen's controls.
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void seekTo(double seconds);
    // Seeks by seconds from the current position, never before the start. Steps asked for while an
    // earlier one is still under way add up, so a held key moves by whole steps.
    Q_INVOKABLE void seekBy(double seconds);
    Q_INVOKABLE void pauseLater();
    // 0..100
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setAudioTrack(const QString &id);
    Q_INVOKABLE void setSubtitleTrack(const QString &id);

    // Called by the video surface that shows this player (interface thread).
    void attachSurface(QObject *surface);
    void detachSurface(QObject *surface);
    void notifyFirstFrame();
    // Whether the surface has drawn the current file's first video frame.
    bool hasShownFirstFrame() const { return m_firstFrameSeen; }

Q_SIGNALS:
    void positionChanged();
    void durationChanged(double duration);
    void pausedChanged();
    void completedChanged(bool completed);
    void loadedChanged();
    void volumeChanged();
    void tracksChanged();
    // A text for each failure the engine reports while opening or playing.
    void errorOccurred(const QString &message);
    // The first video frame of the file has been drawn by the surface.
    void firstFrameRendered();
    void disposed();
    // The engine has been created (core() is set).
    void engineCreated();

private:
    struct Pending {
        OneShot<Reply> reply;
        bool waitsForRestart = false;
    };

    enum class EngineState { Creating, Ready, Failed };

    void adoptEngine(std::shared_ptr<MpvCore> core, const QString &error);
    // The engine events the player follows.
    static void observe(const MpvCore &core);
    // Waits until the engine exists; false when it could not be made or the player is closed.
    QCoro::Task<bool> engineReady();
    // Stops the file and finishes once the engine is idle, its video output gone (or after a short
    // wait).
    QCoro::Task<void> stopFile();
    void drainEvents();
    void handleEvent(void *event);
    void handlePropertyChange(void *property);
    void handleEndFile(void *endFile);
    void finishPending(int error);
    quint64 startRequest(bool waitsForRestart = false);
    QString failureText(int error) const;

    std::shared_ptr<MpvCore> m_core;
    EngineState m_engineState = EngineState::Creating;
    OneShot<bool> m_engineCreated;
    QString m_createError;
    bool m_disposed = false;
    bool m_disposing = false;
    bool m_released = false;
    quint64 m_nextRequest = 1;
    QHash<quint64, Pending> m_pending;
    QList<OneShot<Reply>> m_restartWaiters;
    std::optional<OneShot<QString>> m_openWait; // empty text on success, else the failure
    std::optional<OneShot<bool>> m_renderReady;
    std::optional<OneShot<bool>> m_idleWait;
    QObject *m_surface = nullptr;
    // Fetches every web address for the engine, which is never handed a credential nor follows a
    // redirect itself; made on the first web address.
    LoopbackProxy *m_proxy = nullptr;
    QString m_published; // the loopback address of the file open now
    bool m_firstFrameSeen = false;
    QString m_cacheDir;

    double m_position = 0;
    double m_duration = 0;
    bool m_paused = true;
    bool m_completed = false;
    bool m_loaded = false;
    double m_volume = 100;
    bool m_hasTrackList = false;
    MediaTrackList m_tracks;
    QString m_lastEngineError;
};
