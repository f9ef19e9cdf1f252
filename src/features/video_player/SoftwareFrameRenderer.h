#pragma once

#include <QImage>
#include <QSize>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class MpvCore;

// Draws an engine's video into images on a thread of its own, for a scene graph that draws on the
// processor. A frame is drawn when the engine asks for one, and when the engine or the size
// changes. The thread holds the engine's render context while it may use it, and frees it when the
// engine is released, replaced, or this renderer goes away.
class SoftwareFrameRenderer {
public:
    // `deliver` runs on the drawing thread with each drawn picture; it must only post.
    explicit SoftwareFrameRenderer(std::function<void(QImage)> deliver);
    ~SoftwareFrameRenderer();
    SoftwareFrameRenderer(const SoftwareFrameRenderer &) = delete;
    SoftwareFrameRenderer &operator=(const SoftwareFrameRenderer &) = delete;

    // Any thread.
    void setCore(std::shared_ptr<MpvCore> core);
    void setSize(QSize pixels);
    void requestFrame();

private:
    void run();
    // A picture of that size that only this thread holds.
    QImage *targetFor(QSize size);

    std::function<void(QImage)> m_deliver;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<MpvCore> m_core;
    QSize m_size;
    bool m_frameWanted = false;
    bool m_stopping = false;
    // Drawing thread only: pictures handed out earlier, reused once nobody holds them any more.
    std::vector<QImage> m_targets;
    std::thread m_thread;
};
