#include "features/video_player/VideoSurface.h"

#include "features/video_player/MediaPlayer.h"
#include "features/video_player/MpvCore.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

// Render thread. Holds the engine while it may have a render context in it, so the context is
// always freed (here, with the GL context current) before the engine can be destroyed. It touches
// the item only in synchronize(), while the interface thread is blocked.
class VideoSurfaceRenderer : public QQuickFramebufferObject::Renderer {
public:
    ~VideoSurfaceRenderer() override
    {
        if (m_core)
            m_core->freeRenderContext();
    }

    void synchronize(QQuickFramebufferObject *item) override
    {
        std::shared_ptr<MpvCore> core = static_cast<VideoSurface *>(item)->core();
        if (core != m_core) {
            if (m_core)
                m_core->freeRenderContext();
            m_core = std::move(core);
        }
    }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        if (m_core)
            m_core->ensureRenderContext();
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        return new QOpenGLFramebufferObject(size, format);
    }

    void render() override
    {
        QOpenGLFramebufferObject *target = framebufferObject();
        if (!target)
            return;
        bool drawn = false;
        if (m_core) {
            if (m_core->ensureRenderContext()) {
                drawn = true;
                if (m_core->render(int(target->handle()), target->width(), target->height()))
                    m_core->reportFrameDrawn();
            } else {
                m_core->freeRenderContext(); // a release in progress waits for this
            }
        }
        if (!drawn) {
            QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
        }
        // The engine changed GL state behind the scene graph's back.
        QQuickOpenGLUtils::resetOpenGLState();
    }

private:
    std::shared_ptr<MpvCore> m_core;
};

VideoSurface::VideoSurface(QQuickItem *parent)
    : QQuickFramebufferObject(parent)
{
}

VideoSurface::~VideoSurface()
{
    unbind();
}

void VideoSurface::setPlayer(MediaPlayer *player)
{
    if (player == m_player && (player || !m_core))
        return;
    unbind();
    m_player = player;
    if (m_player) {
        m_player->attachSurface(this);
        connect(m_player, &QObject::destroyed, this, [this] {
            m_player = nullptr;
            setPlayer(nullptr);
        });
        // The engine is made beside the interface thread; it may arrive after the player.
        connect(m_player, &MediaPlayer::engineCreated, this, &VideoSurface::bindEngine);
    }
    bindEngine();
    update(); // the renderer takes the new engine, or lets go of the old one
    Q_EMIT playerChanged();
}

void VideoSurface::bindEngine()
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
        // Both run on engine or render threads and only post to this item; they are cleared (under
        // the engine's lock) before the item goes away.
        m_core->setFrameNotifier([this] { QMetaObject::invokeMethod(this, &QQuickItem::update, Qt::QueuedConnection); });
        m_core->setFrameDrawnNotifier([this] { QMetaObject::invokeMethod(this, &VideoSurface::onFrameDrawn, Qt::QueuedConnection); });
    }
    update();
}

void VideoSurface::unbind()
{
    if (m_player) {
        m_player->detachSurface(this);
        disconnect(m_player, nullptr, this, nullptr);
    }
    if (m_core) {
        m_core->setFrameNotifier(nullptr);
        m_core->setFrameDrawnNotifier(nullptr);
    }
    m_core.reset();
}

QQuickFramebufferObject::Renderer *VideoSurface::createRenderer() const
{
    return new VideoSurfaceRenderer;
}

void VideoSurface::onFrameDrawn()
{
    if (m_player)
        m_player->notifyFirstFrame();
}
