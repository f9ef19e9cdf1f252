/*
 * Keeps at most one ready engine in a process-wide slot guarded by a mutex. prepare() marks the
 * slot as making and builds the engine on a pool thread; take() empties the slot; drop() closes it
 * for good. Engines are created and released outside the lock, so other callers are not held up by
 * that work.
 */
#include "features/video_player/SpareEngine.h"

#include <QDir>
#include <QLoggingCategory>
#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <mutex>

Q_DECLARE_LOGGING_CATEGORY(lcVideoPlayer)

namespace SpareEngine {
namespace {

struct Slot {
    std::mutex mutex;
    std::condition_variable madeOrFailed;
    std::shared_ptr<MpvCore> core;
    // Describes core, and means something only while core is set.
    MpvCore::Options options;
    bool making = false;
    bool ended = false;
};

Slot &slot()
{
    static Slot instance;
    return instance;
}

void release(std::shared_ptr<MpvCore> core)
{
    if (core)
        core->release(nullptr);
}

} // namespace

void prepare(const MpvCore::Options &options, const QString &folder)
{
    Slot &s = slot();
    {
        std::lock_guard lock(s.mutex);
        // While one is being made, a request with other options is ignored too. A waiting spare
        // with other options stays takeable until its replacement is finished.
        if (s.ended || s.making || (s.core && s.options == options))
            return;
        s.making = true;
    }
    QThreadPool::globalInstance()->start([options, folder] {
        if (!folder.isEmpty())
            QDir().mkpath(folder);
        QString error;
        std::shared_ptr<MpvCore> core = MpvCore::create(options, &error);
        if (!core)
            qCDebug(lcVideoPlayer).noquote() << "[VideoPlayer] no spare engine:" << error;
        // Collects the engine nobody will use, so that its release happens after the lock is gone.
        std::shared_ptr<MpvCore> unused;
        Slot &s = slot();
        {
            std::lock_guard lock(s.mutex);
            s.making = false;
            // drop() may have stopped waiting before this engine was finished; it is then released
            // here instead of being stored.
            if (s.ended) {
                unused = std::move(core);
            } else if (core) {
                unused = std::exchange(s.core, std::move(core));
                s.options = options;
            }
        }
        // Failure notifies as well, because drop() waits for making to clear, not for an engine.
        s.madeOrFailed.notify_all();
        release(std::move(unused));
    });
}

std::shared_ptr<MpvCore> take(const MpvCore::Options &options)
{
    Slot &s = slot();
    std::shared_ptr<MpvCore> core;
    {
        std::lock_guard lock(s.mutex);
        // The slot is emptied even when the options turn out to differ, so a mismatch costs the
        // spare.
        core = std::exchange(s.core, nullptr);
        if (!core || s.options == options)
            return core;
    }
    release(std::move(core));
    return nullptr;
}

bool isReady(const MpvCore::Options &options)
{
    Slot &s = slot();
    std::lock_guard lock(s.mutex);
    return s.core && s.options == options;
}

void drop(int timeoutMs)
{
    Slot &s = slot();
    std::shared_ptr<MpvCore> core;
    {
        std::unique_lock lock(s.mutex);
        // Set before the wait, which lets go of the mutex: no new making can start meanwhile, and
        // the one under way sees the flag.
        s.ended = true;
        s.madeOrFailed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&s] { return !s.making; });
        core = std::exchange(s.core, nullptr);
    }
    release(std::move(core));
}

} // namespace SpareEngine
