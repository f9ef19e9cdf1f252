#pragma once

#include "core/models/MediaFile.h"
#include "features/video_player/VideoPlayerController.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <optional>

// The hand-over of files between the screens that start playback and the player screen: files by
// id, and the current playlist with the index of the playing file in it. One per program run, kept
// by the service container; it makes the player screen's controllers with the program's setup.
class VideoPlayerRegistry : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY playlistChanged)

public:
    explicit VideoPlayerRegistry(VideoPlayerController::Setup controllerSetup, QObject *parent = nullptr);

    const VideoPlayerController::Setup &controllerSetup() const { return m_controllerSetup; }

    // Stores the file under its id and returns it.
    MediaFile registerFile(const MediaFile &file);
    std::optional<MediaFile> get(const QString &id) const;

    // Keeps a copy of the files as the playlist, with `index` as the playing one.
    void registerPlaylist(const QList<MediaFile> &files, int index);
    QList<MediaFile> playlist() const { return m_playlist; }
    int currentIndex() const { return m_currentIndex; }
    // The file after the current one, or none when the current one is the last.
    std::optional<MediaFile> nextFile() const;
    // Moves to the next file when there is one.
    void advance();

    // For the player page: whether an id is registered and the title to show.
    Q_INVOKABLE bool contains(const QString &id) const { return m_files.contains(id); }
    Q_INVOKABLE QString displayName(const QString &id) const;
    // A controller with the program's setup for a file whose path is already its play address; the
    // page ends it with close().
    VideoPlayerController *createController(const MediaFile &playFile, const QMap<QString, QString> &headers,
                                            QObject *parent) const;

    // Forgets everything (tests).
    void clear();

Q_SIGNALS:
    void playlistChanged();

private:
    VideoPlayerController::Setup m_controllerSetup;
    QHash<QString, MediaFile> m_files;
    QList<MediaFile> m_playlist;
    int m_currentIndex = 0;
};
