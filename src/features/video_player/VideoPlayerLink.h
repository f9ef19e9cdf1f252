#pragma once

#include <QPointer>
#include <functional>
#include <memory>

class MediaPlayer;
class MpvCore;
class QQuickItem;

// What every video surface does with the player it shows: attach to it, follow the engine behind it
// (made beside the interface thread, so it may arrive after the player), pass the engine's frame
// requests on and tell the player when its first frame has been drawn. Lives on the interface
// thread inside its surface item.
class VideoPlayerLink {
public:
    // `requestFrame` runs on engine threads and must only post or wake; `engineChanged` runs on the
    // interface thread once the engine behind the player is another one (or none).
    VideoPlayerLink(QQuickItem *surface, std::function<void()> requestFrame, std::function<void()> engineChanged);
    ~VideoPlayerLink();
    VideoPlayerLink(const VideoPlayerLink &) = delete;
    VideoPlayerLink &operator=(const VideoPlayerLink &) = delete;

    MediaPlayer *player() const { return m_player; }
    // False when nothing changed.
    bool setPlayer(MediaPlayer *player);
    std::shared_ptr<MpvCore> core() const { return m_core; }

private:
    void bindEngine();
    void unbind();

    QQuickItem *m_surface;
    std::function<void()> m_requestFrame;
    std::function<void()> m_engineChanged;
    QPointer<MediaPlayer> m_player;
    std::shared_ptr<MpvCore> m_core;
};
