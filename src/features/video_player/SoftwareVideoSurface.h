#pragma once

#include "features/video_player/MediaPlayer.h"
#include "features/video_player/SoftwareFrameRenderer.h"
#include "features/video_player/VideoPlayerLink.h"

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The video of a MediaPlayer inside a scene graph that draws on the processor (no OpenGL). The
// engine draws each frame into a picture on a thread of its own; the item shows the latest one.
class SoftwareVideoSurface : public QQuickItem {
    Q_OBJECT
    Q_MOC_INCLUDE("features/video_player/MediaPlayer.h")
    QML_ELEMENT
    Q_PROPERTY(MediaPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)

public:
    explicit SoftwareVideoSurface(QQuickItem *parent = nullptr);
    ~SoftwareVideoSurface() override;

    MediaPlayer *player() const { return m_link.player(); }
    void setPlayer(MediaPlayer *player);

Q_SIGNALS:
    void playerChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void releaseResources() override;

private:
    void followSize();
    void showFrame(const QImage &frame);

    VideoPlayerLink m_link;
    SoftwareFrameRenderer m_renderer;
    QImage m_frame;
    bool m_frameChanged = false;
};
