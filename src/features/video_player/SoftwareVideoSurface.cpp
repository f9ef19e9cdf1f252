/*
 * Shows pictures drawn on another thread as a textured node over a black rectangle. The link's
 * callbacks ask the renderer for a frame or hand it the current engine; the renderer's finished
 * picture comes back through a queued call, is kept in m_frame, and becomes a texture at the next
 * updatePaintNode. Size changes travel the other way, to the renderer, in device pixels.
 */
#include "features/video_player/SoftwareVideoSurface.h"

#include "features/video_player/MpvCore.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>

// The link's callbacks use m_renderer, which is constructed after m_link, so they must not run
// before both members exist.
SoftwareVideoSurface::SoftwareVideoSurface(QQuickItem *parent)
    : QQuickItem(parent)
    , m_link(
          this, [this] { m_renderer.requestFrame(); }, [this] { m_renderer.setCore(m_link.core()); })
    , m_renderer([this](QImage frame) {
        // This runs on the drawing thread, and the queued call moves the work to the item's
        // thread. The captured image shares its pixels, which keeps the renderer from drawing into
        // that picture while it is held here.
        QMetaObject::invokeMethod(this, [this, frame] { showFrame(frame); }, Qt::QueuedConnection);
    })
{
    setFlag(ItemHasContents);
}

SoftwareVideoSurface::~SoftwareVideoSurface()
{
    // The engine stops asking the drawing thread for frames before that thread stops (and frees
    // the render context).
    m_link.setPlayer(nullptr);
}

void SoftwareVideoSurface::setPlayer(MediaPlayer *player)
{
    if (m_link.setPlayer(player))
        Q_EMIT playerChanged();
}

void SoftwareVideoSurface::showFrame(const QImage &frame)
{
    m_frame = frame;
    m_frameChanged = true;
    update();
}

void SoftwareVideoSurface::followSize()
{
    // The renderer works in device pixels: 1280x720 at a ratio of 1.5 becomes 1920x1080. Without a
    // window the ratio counts as 1.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    m_renderer.setSize((size() * ratio).toSize());
}

void SoftwareVideoSurface::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        followSize();
        update();
    }
}

void SoftwareVideoSurface::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // A new window or screen can change the pixel ratio while the item's geometry stays the same,
    // so geometryChange alone would miss it.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        followSize();
}

void SoftwareVideoSurface::releaseResources()
{
    m_frameChanged = !m_frame.isNull(); // a new window needs the picture again
}

QSGNode *SoftwareVideoSurface::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    // A black backdrop, with the latest picture over it once there is one.
    auto *backdrop = static_cast<QSGRectangleNode *>(node);
    if (!backdrop) {
        backdrop = window()->createRectangleNode();
        backdrop->setColor(Qt::black);
    }
    backdrop->setRect(boundingRect());
    auto *picture = static_cast<QSGImageNode *>(backdrop->firstChild());
    // A repaint caused only by a resize skips the upload and keeps the texture it has.
    if (m_frameChanged && !m_frame.isNull()) {
        QSGTexture *texture = window()->createTextureFromImage(m_frame);
        if (picture) {
            picture->setTexture(texture);
        } else {
            // The software renderer needs the node's texture before the node joins the tree.
            picture = window()->createImageNode();
            // As owner, the node deletes the old texture when a later frame sets a new one.
            picture->setOwnsTexture(true);
            picture->setFiltering(QSGTexture::Linear);
            picture->setTexture(texture);
            picture->setRect(boundingRect());
            backdrop->appendChildNode(picture);
        }
        m_frameChanged = false;
    }
    if (picture)
        picture->setRect(boundingRect());
    return backdrop;
}
