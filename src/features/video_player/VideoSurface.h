#pragma once

#include "features/video_player/MediaPlayer.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class MpvCore;

// The video of a MediaPlayer inside Qt Quick. The item lives on the interface thread; its renderer
// lives on the render thread, where it creates the engine's render context, draws each frame into
// the item's framebuffer object and frees the context again.
class VideoSurface : public QQuickFramebufferObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/video_player/MediaPlayer.h")
    QML_ELEMENT
    Q_PROPERTY(MediaPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)

public:
    explicit VideoSurface(QQuickItem *parent = nullptr);
    ~VideoSurface() override;

    MediaPlayer *player() const { return m_player; }
    void setPlayer(MediaPlayer *player);

    Renderer *createRenderer() const override;

    // Render side: the engine behind the current player (read during synchronisation).
    std::shared_ptr<MpvCore> core() const { return m_core; }

Q_SIGNALS:
    void playerChanged();

private:
    friend class VideoSurfaceRenderer;
    void onFrameDrawn();
    void unbind();
    void bindEngine();

    QPointer<MediaPlayer> m_player;
    std::shared_ptr<MpvCore> m_core;
};
