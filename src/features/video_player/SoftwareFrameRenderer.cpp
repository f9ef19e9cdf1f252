#include "features/video_player/SoftwareFrameRenderer.h"

#include "features/video_player/MpvCore.h"

#include <cstdlib>

namespace {

// The engine draws fastest into lines and pixels aligned to 64 bytes.
constexpr qsizetype kAlignment = 64;
// One picture on screen, one on its way there, one being drawn.
constexpr size_t kMaxTargets = 3;

// The engine leaves the fourth byte of each pixel undefined, and a picture whose pixels are not all
// opaque shows the window through it.
void makeOpaque(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xff000000u;
    }
}

QImage alignedImage(QSize size)
{
    const qsizetype stride = (qsizetype(size.width()) * 4 + kAlignment - 1) / kAlignment * kAlignment;
    void *pixels = std::aligned_alloc(kAlignment, size_t(stride) * size_t(size.height()));
    if (!pixels)
        return {};
    return QImage(static_cast<uchar *>(pixels), size.width(), size.height(), stride, QImage::Format_RGB32,
                  [](void *p) { std::free(p); }, pixels);
}

} // namespace

SoftwareFrameRenderer::SoftwareFrameRenderer(std::function<void(QImage)> deliver)
    : m_deliver(std::move(deliver))
{
    m_thread = std::thread([this] { run(); });
}

SoftwareFrameRenderer::~SoftwareFrameRenderer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SoftwareFrameRenderer::setCore(std::shared_ptr<MpvCore> core)
{
    {
        std::lock_guard lock(m_mutex);
        if (core == m_core)
            return;
        m_core = std::move(core);
        m_frameWanted = true;
    }
    m_wake.notify_one();
}

void SoftwareFrameRenderer::setSize(QSize pixels)
{
    {
        std::lock_guard lock(m_mutex);
        if (pixels == m_size)
            return;
        m_size = pixels;
        m_frameWanted = true;
    }
    m_wake.notify_one();
}

void SoftwareFrameRenderer::requestFrame()
{
    {
        std::lock_guard lock(m_mutex);
        m_frameWanted = true;
    }
    m_wake.notify_one();
}

QImage *SoftwareFrameRenderer::targetFor(QSize size)
{
    for (QImage &target : m_targets) {
        if (target.size() == size && target.isDetached())
            return &target;
    }
    // Pictures still held elsewhere are freed when their last holder lets go.
    std::erase_if(m_targets, [size](const QImage &target) { return target.size() != size; });
    if (m_targets.size() >= kMaxTargets)
        m_targets.erase(m_targets.begin());
    QImage target = alignedImage(size);
    if (target.isNull())
        return nullptr;
    m_targets.push_back(std::move(target));
    return &m_targets.back();
}

void SoftwareFrameRenderer::run()
{
    std::shared_ptr<MpvCore> drawing; // the engine whose render context this thread may hold
    for (;;) {
        std::shared_ptr<MpvCore> core;
        QSize size;
        bool stopping = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_frameWanted; });
            m_frameWanted = false;
            core = m_core;
            size = m_size;
            stopping = m_stopping;
        }
        if (drawing && (drawing != core || stopping)) {
            drawing->freeRenderContext();
            drawing.reset();
        }
        if (stopping)
            return;
        if (!core)
            continue;
        drawing = core;
        if (!core->ensureRenderContext(MpvCore::RenderApi::Software)) {
            core->freeRenderContext(); // a release in progress waits for this
            drawing.reset();
            continue;
        }
        if (size.isEmpty()) {
            if (core->isReleasing())
                core->freeRenderContext();
            continue;
        }
        QImage *target = targetFor(size);
        if (!target)
            continue;
        // Only this thread holds the picture, so bits() does not copy it.
        const bool newFrame = core->renderInto(target->bits(), size.width(), size.height(), size_t(target->bytesPerLine()));
        if (!core->hasRenderContext()) { // freed for a release
            drawing.reset();
            continue;
        }
        makeOpaque(*target);
        if (newFrame)
            core->reportFrameDrawn();
        m_deliver(*target);
    }
}
