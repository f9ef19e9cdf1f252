#pragma once

#include "features/video_player/MediaPlayer.h"
#include "features/video_player/VideoPlayerLink.h"

#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class MpvCore;

// The video of a MediaPlayer inside an OpenGL scene graph. The item lives on the interface thread;
// its renderer lives on the render thread, where it creates the engine's render context, draws each
// frame into the item's framebuffer object and frees the context again. (SoftwareVideoSurface is
// the same for the software scene graph.)
class VideoSurface : public QQuickFramebufferObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/video_player/MediaPlayer.h")
    QML_ELEMENT
    Q_PROPERTY(MediaPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)

public:
    explicit VideoSurface(QQuickItem *parent = nullptr);
    ~VideoSurface() override;

    MediaPlayer *player() const { return m_link.player(); }
    void setPlayer(MediaPlayer *player);

    Renderer *createRenderer() const override;

    // Render side: the engine behind the current player (read during synchronisation).
    std::shared_ptr<MpvCore> core() const { return m_link.core(); }

Q_SIGNALS:
    void playerChanged();

private:
    VideoPlayerLink m_link;
};
