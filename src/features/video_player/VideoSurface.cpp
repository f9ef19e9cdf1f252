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
    , m_link(
          this, [this] { QMetaObject::invokeMethod(this, &QQuickItem::update, Qt::QueuedConnection); },
          [this] { update(); })
{
}

VideoSurface::~VideoSurface() = default;

void VideoSurface::setPlayer(MediaPlayer *player)
{
    if (m_link.setPlayer(player))
        Q_EMIT playerChanged();
}

QQuickFramebufferObject::Renderer *VideoSurface::createRenderer() const
{
    return new VideoSurfaceRenderer;
}
