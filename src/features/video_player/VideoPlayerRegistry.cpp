/*
 * Holds files by id and a playlist with a current index, and builds controllers from one stored
 * setup. The two collections are independent: changing the playlist registers no file, so a caller
 * that wants to look a file up by id must register it as well.
 */
#include "features/video_player/VideoPlayerRegistry.h"

#include "features/video_player/VideoPlayerController.h"

#include <QJSEngine>

VideoPlayerRegistry::VideoPlayerRegistry(VideoPlayerController::Setup controllerSetup, QObject *parent)
    : QObject(parent)
    , m_controllerSetup(std::move(controllerSetup))
{
}

MediaFile VideoPlayerRegistry::registerFile(const MediaFile &file)
{
    // A file registered again under the same id replaces the earlier one.
    m_files.insert(file.id, file);
    return file;
}

std::optional<MediaFile> VideoPlayerRegistry::get(const QString &id) const
{
    const auto it = m_files.constFind(id);
    if (it == m_files.constEnd())
        return std::nullopt;
    return *it;
}

void VideoPlayerRegistry::registerPlaylist(const QList<MediaFile> &files, int index)
{
    m_playlist = files;
    // The index is stored unchecked; nextFile() tests the range when it is used.
    m_currentIndex = index;
    Q_EMIT playlistChanged();
}

std::optional<MediaFile> VideoPlayerRegistry::nextFile() const
{
    // With three files and index 2, next is 3 and there is no result; index -1 yields the first
    // file.
    const int next = m_currentIndex + 1;
    if (next < 0 || next >= m_playlist.size())
        return std::nullopt;
    return m_playlist.at(next);
}

void VideoPlayerRegistry::advance()
{
    // At the last file the index stays and no signal is sent.
    if (!nextFile())
        return;
    ++m_currentIndex;
    Q_EMIT playlistChanged();
}

QString VideoPlayerRegistry::displayName(const QString &id) const
{
    const auto file = get(id);
    return file ? file->displayName() : QString();
}

VideoPlayerController *VideoPlayerRegistry::createController(const MediaFile &playFile,
                                                            const QMap<QString, QString> &headers,
                                                            QObject *parent) const
{
    auto *controller = new VideoPlayerController(m_controllerSetup, playFile, headers, parent);
    // Owned by the page until it calls close(), which disposes the controller and then deletes it.
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

void VideoPlayerRegistry::clear()
{
    m_files.clear();
    m_playlist.clear();
    m_currentIndex = 0;
    Q_EMIT playlistChanged();
}
