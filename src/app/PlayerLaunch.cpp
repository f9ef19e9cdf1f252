#include "app/PlayerLaunch.h"

#include "app/Router.h"
#include "features/video_player/PlayTarget.h"
#include "features/video_player/VideoPlayerRegistry.h"

#include <QQmlEngine>
#include <QUrl>

namespace PlayerLaunch {

bool open(QQmlEngine &engine, const QStringList &targets)
{
    const int routerType = qmlTypeId("Ciravo", 1, 0, "Router");
    const int registryType = qmlTypeId("Ciravo", 1, 0, "VideoPlayerRegistry");
    auto *router = routerType >= 0 ? engine.singletonInstance<Router *>(routerType) : nullptr;
    auto *registry = registryType >= 0 ? engine.singletonInstance<VideoPlayerRegistry *>(registryType) : nullptr;
    if (!router || !registry)
        return false;
    const QString firstId = PlayTarget::registerPlaylist(*registry, targets);
    if (firstId.isEmpty())
        return false;
    router->push(QStringLiteral("/video-player/") + QString::fromLatin1(QUrl::toPercentEncoding(firstId)));
    return true;
}

} // namespace PlayerLaunch
