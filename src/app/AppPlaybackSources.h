#pragma once

#include "features/video_player/PlaybackSources.h"

#include <QPointer>

class AppContainer;

// The player's sources as this program provides them: the container's download, resolver and
// WebDAV services, and the account checks of the hosts.
class AppPlaybackSources final : public PlaybackSources {
    Q_OBJECT
public:
    explicit AppPlaybackSources(AppContainer *container, QObject *parent = nullptr);

    QCoro::Task<std::optional<QString>> offlineCopy(MediaFile file) override;
    QCoro::Task<PlayAddress> webDavPlayInfo(MediaFile file) override;
    QCoro::Task<QString> playUrl(MediaFile file) override;
    QCoro::Task<bool> confirmAccounts(QString path) override;

private:
    QPointer<AppContainer> m_container;
};
