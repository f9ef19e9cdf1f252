/*
 * Runs one mpv engine from creation to destruction while two threads use it. create sets the
 * options, initialises the handle and hooks up the wakeup callback; the render thread then makes a
 * context with ensureRenderContext and draws through render or renderInto. release only marks the
 * engine as going when a render context exists or is being made, and the render thread then frees
 * the context before terminateOnce destroys the handle. m_stateMutex guards that hand-over and
 * m_notifyMutex guards the event, frame and frame-drawn notifiers.
 */
#include "features/video_player/MpvCore.h"

#include "core/platform/AllocatorTuning.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <thread>

Q_DECLARE_LOGGING_CATEGORY(lcVideoPlayer)

namespace {

// Shared by all engines: the number of destroying threads still at work, which waitForReleases
// watches. The count is read and changed only under the mutex.
std::mutex g_releaseMutex;
std::condition_variable g_releaseDone;
int g_releasesRunning = 0;

void *glProcAddress(void *, const char *name)
{
    // Looks at the context current on the calling thread, so an OpenGL render context must be
    // created with its GL context current; otherwise each lookup gives null.
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

} // namespace

std::shared_ptr<MpvCore> MpvCore::create(const Options &options, QString *error)
{
    QString loadError;
    const MpvApi *api = MpvApi::load(&loadError);
    if (!api) {
        *error = loadError;
        return nullptr;
    }
    mpv_handle *handle = api->create();
    if (!handle) {
        *error = QStringLiteral("mpv_create failed (is the numeric locale \"C\"?)");
        return nullptr;
    }
    // Options go in before initialize, because many of them take effect only at that point. A
    // refused option is logged and skipped, so one unknown name doesn't stop playback.
    for (const auto &[name, value] : options) {
        const int rc = api->set_option_string(handle, name.constData(), value.constData());
        if (rc < 0)
            qCDebug(lcVideoPlayer).noquote() << "[VideoPlayer] engine option" << name << "not known to this engine:" << api->error_string(rc);
    }
    const int rc = api->initialize(handle);
    if (rc < 0) {
        *error = QStringLiteral("mpv_initialize failed: %1").arg(QString::fromUtf8(api->error_string(rc)));
        // A handle that failed to initialise still has to be destroyed, and no MpvCore exists yet
        // to do it.
        api->terminate_destroy(handle);
        return nullptr;
    }
    std::shared_ptr<MpvCore> core(new MpvCore(api, handle));
    // A weak reference, since a shared one would make the core own itself and never be deleted.
    // terminateOnce turns it into an owning one for its thread.
    core->m_self = core;
    // The engine gets a bare pointer and may call from its own threads at once, so this comes
    // after the object is complete. The callback is removed again before the handle is destroyed.
    api->set_wakeup_callback(handle, &MpvCore::onWakeup, core.get());
    return core;
}

MpvCore::MpvCore(const MpvApi *api, mpv_handle *handle)
    : m_api(api)
    , m_handle(handle)
{
}

MpvCore::~MpvCore()
{
    // Normally the handle was destroyed by release(). This is the fallback for a core dropped
    // without it; the render context is gone by now (its owner, the renderer, held a reference).
    if (!m_terminated.exchange(true)) {
        m_api->set_wakeup_callback(m_handle, nullptr, nullptr);
        m_api->terminate_destroy(m_handle);
    }
}

void MpvCore::setEventNotifier(std::function<void()> post)
{
    std::lock_guard lock(m_notifyMutex);
    m_eventNotifier = std::move(post);
    // A wakeup that came while no notifier was set has left the flag true. Without this reset
    // later wakeups would return early in onWakeup and the new notifier would not be called.
    m_drainQueued.store(false);
}

void MpvCore::setFrameNotifier(std::function<void()> requestFrame)
{
    std::lock_guard lock(m_notifyMutex);
    m_frameNotifier = std::move(requestFrame);
}

void MpvCore::setFrameDrawnNotifier(std::function<void()> drawn)
{
    std::lock_guard lock(m_notifyMutex);
    m_frameDrawnNotifier = std::move(drawn);
}

void MpvCore::reportFrameDrawn()
{
    std::lock_guard lock(m_notifyMutex);
    if (m_frameDrawnNotifier)
        m_frameDrawnNotifier();
}

void MpvCore::setRenderContextReadyNotifier(std::function<void()> ready)
{
    bool readyNow = false;
    {
        std::lock_guard lock(m_stateMutex);
        m_readyNotifier = std::move(ready);
        // The context may exist before anyone asks to be told; the notice is then given at once,
        // on the calling thread. It runs after the lock is dropped, because a callback that asks
        // hasRenderContext would otherwise block on the same mutex.
        readyNow = m_renderContext != nullptr;
    }
    if (readyNow && m_readyNotifier)
        m_readyNotifier();
}

void MpvCore::onWakeup(void *self)
{
    auto *core = static_cast<MpvCore *>(self);
    // Only the wakeup that turns the flag from false to true posts. Of three wakeups before
    // drainStarted(), the first queues a drain and the other two return. The drain should call
    // drainStarted() before it reads events, or a wakeup arriving just after the last read would
    // be lost.
    if (core->m_drainQueued.exchange(true))
        return;
    std::lock_guard lock(core->m_notifyMutex);
    if (core->m_eventNotifier)
        core->m_eventNotifier();
}

void MpvCore::onRenderUpdate(void *self)
{
    auto *core = static_cast<MpvCore *>(self);
    std::lock_guard lock(core->m_notifyMutex);
    if (core->m_frameNotifier)
        core->m_frameNotifier();
}

bool MpvCore::ensureRenderContext(RenderApi api)
{
    {
        std::lock_guard lock(m_stateMutex);
        if (m_renderContext)
            return true;
        if (m_releasing || m_terminated.load())
            return false;
        // Tells a release() that arrives while the lock is open below that a context is on its
        // way, so it leaves the destruction of the handle to this thread.
        m_creatingRenderContext = true;
    }
    mpv_opengl_init_params glInit{&glProcAddress, nullptr};
    char openGl[] = MPV_RENDER_API_TYPE_OPENGL;
    char software[] = MPV_RENDER_API_TYPE_SW;
    const bool useOpenGl = api == RenderApi::OpenGL;
    // For software drawing the second entry's type is INVALID, which ends the list there, so the
    // OpenGL parameters are not read.
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, useOpenGl ? openGl : software},
        {useOpenGl ? MPV_RENDER_PARAM_OPENGL_INIT_PARAMS : MPV_RENDER_PARAM_INVALID, &glInit},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context *context = nullptr;
    const int rc = m_api->render_context_create(&context, m_handle, params);
    if (rc < 0) {
        qCWarning(lcVideoPlayer).noquote() << "[VideoPlayer] render context not created:" << m_api->error_string(rc);
        context = nullptr;
    } else {
        m_api->render_context_set_update_callback(context, &MpvCore::onRenderUpdate, this);
    }
    bool releasing = false;
    std::function<void()> ready;
    {
        // The state is looked at again because release() may have run during creation. The context
        // is published only when it hasn't, and the ready callback is copied so that it can run
        // without the lock.
        std::lock_guard lock(m_stateMutex);
        m_creatingRenderContext = false;
        releasing = m_releasing;
        if (!releasing) {
            m_renderContext = context;
            ready = m_readyNotifier;
        }
    }
    if (releasing) {
        // Release was asked for while the context was being made: undo, then let the engine go.
        if (context) {
            m_api->render_context_set_update_callback(context, nullptr, nullptr);
            m_api->render_context_free(context);
        }
        terminateOnce();
        return false;
    }
    if (context && ready)
        ready();
    return context != nullptr;
}

bool MpvCore::hasRenderContext() const
{
    std::lock_guard lock(m_stateMutex);
    return m_renderContext != nullptr;
}

mpv_render_context *MpvCore::contextToDraw()
{
    mpv_render_context *context = nullptr;
    bool releasing = false;
    {
        std::lock_guard lock(m_stateMutex);
        context = m_renderContext;
        releasing = m_releasing;
    }
    // A pending release is carried out here, on the render thread, where the context has to be
    // freed. The caller gets null and draws nothing.
    if (context && releasing) {
        freeRenderContext();
        return nullptr;
    }
    return context;
}

bool MpvCore::draw(mpv_render_context *context, mpv_render_param *params)
{
    // The flags are fetched before drawing, which then happens either way: without the frame flag
    // it repaints the current picture and the result is false.
    const uint64_t flags = m_api->render_context_update(context);
    m_api->render_context_render(context, params);
    return (flags & MPV_RENDER_UPDATE_FRAME) != 0;
}

bool MpvCore::render(int fbo, int width, int height)
{
    mpv_render_context *context = contextToDraw();
    if (!context)
        return false;
    mpv_opengl_fbo target{fbo, width, height, 0};
    int flipY = 0; // the framebuffer object is shown the way OpenGL draws into it
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return draw(context, params);
}

bool MpvCore::renderInto(void *pixels, int width, int height, size_t stride)
{
    mpv_render_context *context = contextToDraw();
    if (!context)
        return false;
    int size[] = {width, height};
    char format[] = "bgr0";
    // SW_POINTER takes the pixel address itself, while the stride is passed by address. Size and
    // format point to locals, which live until draw returns.
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, pixels},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return draw(context, params);
}

void MpvCore::freeRenderContext()
{
    mpv_render_context *context = nullptr;
    bool releasing = false;
    {
        std::lock_guard lock(m_stateMutex);
        // Taking the pointer out under the lock means a second call finds null, so the context is
        // freed once.
        context = std::exchange(m_renderContext, nullptr);
        releasing = m_releasing;
    }
    if (context) {
        m_api->render_context_set_update_callback(context, nullptr, nullptr);
        m_api->render_context_free(context);
    }
    // With no release pending the engine lives on, and a later ensureRenderContext can make a new
    // context for another surface.
    if (releasing)
        terminateOnce();
}

void MpvCore::release(std::function<void()> done)
{
    bool renderSideBusy = false;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_releasing) {
            // A second release: chain its continuation after the first.
            auto first = std::move(m_releaseDone);
            m_releaseDone = [first, done] {
                if (first)
                    first();
                if (done)
                    done();
            };
            return;
        }
        m_releasing = true;
        m_releaseDone = std::move(done);
        // Read under the same lock that sets m_releasing, so the answer holds: ensureRenderContext
        // starts no new context afterwards. True leaves the ending to the render thread, false
        // lets this call do it below.
        renderSideBusy = m_renderContext != nullptr || m_creatingRenderContext;
    }
    {
        std::lock_guard lock(m_notifyMutex);
        m_eventNotifier = nullptr;
        // The surface frees the render context at its next frame; ask for one.
        if (renderSideBusy && m_frameNotifier)
            m_frameNotifier();
    }
    if (!renderSideBusy)
        terminateOnce();
}

bool MpvCore::isReleasing() const
{
    std::lock_guard lock(m_stateMutex);
    return m_releasing;
}

void MpvCore::terminateOnce()
{
    // The atomic exchange lets one caller through, be it the interface thread, the render thread
    // or the destructor, so the handle is destroyed once.
    if (m_terminated.exchange(true))
        return;
    std::shared_ptr<MpvCore> self = m_self.lock();
    {
        // Taking the lock waits for a notifier that is running; after this block none of the three
        // can be called on a receiver that may be gone.
        std::lock_guard lock(m_notifyMutex);
        m_eventNotifier = nullptr;
        m_frameNotifier = nullptr;
        m_frameDrawnNotifier = nullptr;
    }
    std::function<void()> done;
    {
        std::lock_guard lock(m_stateMutex);
        done = std::move(m_releaseDone);
        m_releaseDone = nullptr;
    }
    {
        // Counted before the thread starts, so a waitForReleases called straight afterwards
        // already sees this one.
        std::lock_guard lock(g_releaseMutex);
        ++g_releasesRunning;
    }
    const MpvApi *api = m_api;
    mpv_handle *handle = m_handle;
    // mpv_terminate_destroy waits for the engine's threads to stop (a stalled network read can take
    // until the network timeout), so it runs on a thread of its own.
    std::thread([self, api, handle, done] {
        api->set_wakeup_callback(handle, nullptr, nullptr);
        api->terminate_destroy(handle);
        // The engine's decoder and demuxer threads leave their memory in the allocator's pools;
        // without handing the free pages back, every file played adds to the program's size.
        AllocatorTuning::returnFreePages();
        if (done) {
            // The continuation is queued to the application object's thread and runs when its
            // event loop gets there. With no application object left it is dropped.
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, done, Qt::QueuedConnection);
        }
        {
            std::lock_guard lock(g_releaseMutex);
            --g_releasesRunning;
        }
        g_releaseDone.notify_all();
    }).detach();
}

bool MpvCore::waitForReleases(int timeoutMs)
{
    // Returns at once when the count is zero and false when time runs out first. The count covers
    // releases that have reached terminateOnce.
    std::unique_lock lock(g_releaseMutex);
    return g_releaseDone.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_releasesRunning == 0; });
}
