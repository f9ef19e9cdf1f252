/*
 * Ties a surface to a player and to the engine behind it. setPlayer() undoes the old binding,
 * attaches the surface and calls bindEngine(), which runs again when the player announces its
 * engine. The frame notifiers belong to the engine in m_core, and unbind() removes them before
 * letting it go.
 */
#include "features/video_player/VideoPlayerLink.h"

#include "features/video_player/MediaPlayer.h"
#include "features/video_player/MpvCore.h"

#include <QQuickItem>

VideoPlayerLink::VideoPlayerLink(QQuickItem *surface, std::function<void()> requestFrame,
                                 std::function<void()> engineChanged)
    : m_surface(surface)
    , m_requestFrame(std::move(requestFrame))
    , m_engineChanged(std::move(engineChanged))
{
}

VideoPlayerLink::~VideoPlayerLink()
{
    unbind();
}

bool VideoPlayerLink::setPlayer(MediaPlayer *player)
{
    // Null is still handled while an engine is held: m_player clears itself when the player is
    // destroyed, so the two pointers can be equal with m_core left to release.
    if (player == m_player && (player || !m_core))
        return false;
    unbind();
    m_player = player;
    if (m_player) {
        m_player->attachSurface(m_surface);
        QObject::connect(m_player, &QObject::destroyed, m_surface, [this] {
            m_player = nullptr;
            setPlayer(nullptr);
        });
        QObject::connect(m_player, &MediaPlayer::engineCreated, m_surface, [this] { bindEngine(); });
    }
    bindEngine();
    m_engineChanged(); // the render side takes the new engine, or lets go of the old one
    return true;
}

void VideoPlayerLink::bindEngine()
{
    std::shared_ptr<MpvCore> core = m_player ? m_player->core() : nullptr;
    if (core == m_core)
        return;
    if (m_core) {
        m_core->setFrameNotifier(nullptr);
        m_core->setFrameDrawnNotifier(nullptr);
    }
    m_core = std::move(core);
    if (m_core) {
        // Both run on engine or render threads and only post; they are cleared (under the engine's
        // lock) before the surface goes away.
        m_core->setFrameNotifier(m_requestFrame);
        m_core->setFrameDrawnNotifier([this] {
            QMetaObject::invokeMethod(
                m_surface,
                [this] {
                    // This runs later from the event queue, when the player may already be gone.
                    if (m_player)
                        m_player->notifyFirstFrame();
                },
                Qt::QueuedConnection);
        });
    }
    m_engineChanged();
}

void VideoPlayerLink::unbind()
{
    if (m_player) {
        m_player->detachSurface(m_surface);
        // Removes the connections made in setPlayer(), whose lambdas hold this link and have the
        // surface as their context.
        QObject::disconnect(m_player, nullptr, m_surface, nullptr);
    }
    if (m_core) {
        m_core->setFrameNotifier(nullptr);
        m_core->setFrameDrawnNotifier(nullptr);
    }
    m_core.reset();
}
