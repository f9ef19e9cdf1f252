#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MediaPlayer;
class VideoPlayerController;

// The state behind the audio and subtitle buttons: the engine's track lists with their labels and
// the user's current choice, following the engine as it reports changes, and the selection actions.
class TrackSelector : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/video_player/MediaPlayer.h")
    Q_MOC_INCLUDE("features/video_player/VideoPlayerController.h")
    QML_ELEMENT
    Q_PROPERTY(MediaPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    // Its subtitle style is applied again after every subtitle change.
    Q_PROPERTY(VideoPlayerController *controller READ controller WRITE setController NOTIFY controllerChanged)
    // [{id, label, current}] for audio; [{id, label, badge, current}] for subtitles.
    Q_PROPERTY(QVariantList audioEntries READ audioEntries NOTIFY tracksChanged)
    Q_PROPERTY(QVariantList subtitleEntries READ subtitleEntries NOTIFY tracksChanged)
    // The audio button shows once the engine's audio list has at least two entries.
    Q_PROPERTY(bool audioAvailable READ audioAvailable NOTIFY tracksChanged)
    // No subtitle track at all, or subtitles switched off.
    Q_PROPERTY(bool subtitlesOff READ subtitlesOff NOTIFY tracksChanged)

public:
    explicit TrackSelector(QObject *parent = nullptr);

    MediaPlayer *player() const { return m_player; }
    void setPlayer(MediaPlayer *player);
    VideoPlayerController *controller() const { return m_controller; }
    void setController(VideoPlayerController *controller);

    QVariantList audioEntries() const;
    QVariantList subtitleEntries() const;
    bool audioAvailable() const;
    bool subtitlesOff() const;

    Q_INVOKABLE void selectAudio(const QString &id);
    Q_INVOKABLE void selectSubtitle(const QString &id);
    // Loads a subtitle file (a path or a file: URL) into the engine, selects it and applies the
    // subtitle style. A failure is ignored (logged).
    Q_INVOKABLE void addSubtitleFile(const QString &pathOrUrl);
    // The same, answering whether the engine accepted the file.
    QCoro::Task<bool> loadSubtitleFile(const QString &path);

Q_SIGNALS:
    void playerChanged();
    void controllerChanged();
    void tracksChanged();

private:
    // The entry a sheet ticks: "auto" while the user's last choice of that kind was "auto" (the
    // engine then reports the track it chose, not the choice), else the engine's current track.
    QString chosenTrack(const QString &type) const;
    void noteChoice(const QString &type, const QString &id);

    QPointer<MediaPlayer> m_player;
    // The kinds of track ("audio", "sub") the user last set to "auto" on this player.
    QSet<QString> m_autoChosen;
    QPointer<VideoPlayerController> m_controller;
};
