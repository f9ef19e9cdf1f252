/*
 * Registers all targets as a playlist and pushes the player route for the id that comes back.
 */
#include "app/PlayerLaunch.h"

#include "app/Router.h"
#include "features/video_player/PlayTarget.h"
#include "features/video_player/VideoPlayerRegistry.h"

#include <QQmlEngine>
#include <QUrl>

namespace PlayerLaunch {

bool open(QQmlEngine &engine, VideoPlayerRegistry &players, const QStringList &targets)
{
    Router *router = Router::of(engine);
    // Checked before the registration, so a call without a router leaves the registry untouched.
    if (!router)
        return false;
    const QString firstId = PlayTarget::registerPlaylist(players, targets);
    if (firstId.isEmpty())
        return false;
    router->push(QStringLiteral("/video-player/") + QString::fromLatin1(QUrl::toPercentEncoding(firstId)));
    return true;
}

} // namespace PlayerLaunch
