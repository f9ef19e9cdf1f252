/*
 * Registers one play target, then pushes the player route with the id that the registration
 * returned.
 */
#include "app/OpenPlayTarget.h"

#include "app/Router.h"
#include "features/video_player/PlayTarget.h"
#include "features/video_player/VideoPlayerRegistry.h"

#include <QQmlEngine>
#include <QUrl>

bool openPlayTarget(QQmlEngine &engine, VideoPlayerRegistry &players, const QString &target)
{
    const MediaFile file = players.registerFile(PlayTarget::mediaFileFor(target));
    const int routerType = qmlTypeId("Ciravo", 1, 0, "Router");
    auto *router = routerType >= 0 ? engine.singletonInstance<Router *>(routerType) : nullptr;
    if (!router)
        return false;
    // Percent-encoding keeps a slash in the id from splitting it into extra path segments, which
    // the route pattern would not match; the route table decodes it.
    router->push(QStringLiteral("/video-player/") + QString::fromLatin1(QUrl::toPercentEncoding(file.id)));
    return true;
}
