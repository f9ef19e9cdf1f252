/*
 * Supplies the download state objects that QML makes with services from the current container,
 * which must exist by then.
 */
#include "app/QmlDownloads.h"

#include "app/AppContainer.h"
#include "features/video_player/VideoPlayerRegistry.h"

QmlEpisodeDownloadState::QmlEpisodeDownloadState(QObject *parent)
    : EpisodeDownloadState(AppContainer::current()->fileDownloadService(),
                           SourceAddresses::fromSettings(AppContainer::current()->settings()), {}, parent)
{
}

// The callback looks the registry up on each call and passes it the file; the returned record is
// not used.
QmlDownloadsSectionState::QmlDownloadsSectionState(QObject *parent)
    : DownloadsSectionState(AppContainer::current()->downloadedFiles(), AppContainer::current()->fileDownloadService(),
                            [](const MediaFile &file) { VideoPlayerRegistry::instance()->registerFile(file); }, parent)
{
}
