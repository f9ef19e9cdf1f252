#pragma once

#include "features/video_player/MpvApi.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// One engine instance (mpv_handle) and its render context, shared between the interface thread (the
// player that drives it) and the render thread (the video surface that draws it).
//
// Ordering rules of libmpv that this class keeps:
// - callbacks from the engine only post work to the interface or render side, never call the engine;
// - the render context is created, used and freed on one render thread (for OpenGL, with its GL
//   context current);
// - the render context is freed before the handle is destroyed; the handle is destroyed off the
//   interface thread (mpv_terminate_destroy waits for the engine's threads).
class MpvCore {
public:
    using Options = QList<QPair<QByteArray, QByteArray>>;

    // Creates and initialises the engine with the options in order. Null with *error on failure.
    static std::shared_ptr<MpvCore> create(const Options &options, QString *error);
    ~MpvCore();

    const MpvApi &api() const { return *m_api; }
    // Valid until release() has been called; only the interface thread uses it.
    mpv_handle *handle() const { return m_handle; }

    // Interface side. `post` runs on an engine thread whenever events are waiting; it must only
    // queue a drain on the interface thread. Cleared (under the lock) before the handle goes away.
    void setEventNotifier(std::function<void()> post);
    // Drains are coalesced: the notifier fires once until drainStarted() is called.
    void drainStarted() { m_drainQueued.store(false); }

    // Render side. `requestFrame` runs on an engine thread when a new frame should be drawn; it
    // must only post an update to the surface. Set by the surface on the interface thread.
    void setFrameNotifier(std::function<void()> requestFrame);
    // Render side: `drawn` runs (on the render thread) after a new video frame has been drawn; it
    // must only post to the surface. Set and cleared by the surface on the interface thread.
    void setFrameDrawnNotifier(std::function<void()> drawn);
    void reportFrameDrawn();
    // How the render context draws: through the current OpenGL context, or into memory on the
    // processor.
    enum class RenderApi { OpenGL, Software };
    // Render thread: creates the render context (for OpenGL, for the current GL context). False
    // when the engine is being released or creation failed.
    bool ensureRenderContext(RenderApi api = RenderApi::OpenGL);
    bool hasRenderContext() const;
    // Render thread: draws into the framebuffer object. Returns true when a new video frame was
    // drawn (as opposed to a redraw of the same one). Frees the render context instead when the
    // engine is being released.
    bool render(int fbo, int width, int height);
    // Render thread, software contexts: the same into 4-byte B, G, R, unused pixels at `pixels`,
    // `stride` bytes per line (both best aligned to 64 bytes).
    bool renderInto(void *pixels, int width, int height, size_t stride);
    // Render thread: frees the render context (surface going away, or release requested).
    void freeRenderContext();
    // Called (on the render thread) once the render context exists, so that opening may proceed.
    void setRenderContextReadyNotifier(std::function<void()> ready);

    // Interface side: no new render context, the existing one freed at the surface's next frame,
    // then the handle destroyed on a thread of its own; `done` runs on the interface thread after.
    void release(std::function<void()> done);
    bool isReleasing() const;

    // Blocks until every engine released so far has been destroyed, at most `timeoutMs`. For the
    // end of the program, so that no engine thread outlives main().
    static bool waitForReleases(int timeoutMs);

private:
    MpvCore(const MpvApi *api, mpv_handle *handle);
    static void onWakeup(void *self);
    static void onRenderUpdate(void *self);
    void terminateOnce();
    // The context to draw with, or null (after freeing it when the engine is being released).
    mpv_render_context *contextToDraw();
    bool draw(mpv_render_context *context, mpv_render_param *params);

    const MpvApi *m_api;
    mpv_handle *m_handle;
    std::weak_ptr<MpvCore> m_self;

    // The notifiers are called with m_notifyMutex held, so that clearing one (under the same lock)
    // guarantees it is not running and will not run again. They only post events.
    mutable std::mutex m_notifyMutex;
    std::function<void()> m_eventNotifier;
    std::function<void()> m_frameNotifier;
    std::function<void()> m_frameDrawnNotifier;

    // The render context's life. Never held while calling into the engine.
    mutable std::mutex m_stateMutex;
    std::function<void()> m_readyNotifier;
    std::function<void()> m_releaseDone;
    mpv_render_context *m_renderContext = nullptr;
    bool m_creatingRenderContext = false;
    bool m_releasing = false;
    std::atomic<bool> m_drainQueued{false};
    std::atomic<bool> m_terminated{false};
};
