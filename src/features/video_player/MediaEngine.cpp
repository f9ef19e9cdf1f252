#include "features/video_player/MediaEngine.h"

#include "features/video_player/MpvApi.h"
#include "features/video_player/MpvCore.h"
#include "features/video_player/SpareEngine.h"

#include <clocale>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace MediaEngine {
namespace {
constexpr int kAllocatorArenas = 2;
} // namespace

bool initializeOnce(QString *error)
{
    static const QString failure = [] {
        const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
        if (!numeric || std::strcmp(numeric, "C") != 0)
            return QStringLiteral("the numeric locale must be \"C\"");
        QString loadError;
        if (!MpvApi::load(&loadError))
            return loadError;
#ifdef __GLIBC__
        // Each file an engine plays runs on new demuxer and decoder threads, and the allocator gives
        // new threads arenas of their own; what they free stays scattered across those arenas, so
        // every next episode made the program bigger (+11 % after twenty) without any leak. Two
        // arenas keep it flat.
        mallopt(M_ARENA_MAX, kAllocatorArenas);
#endif
        return QString();
    }();
    if (!failure.isEmpty() && error)
        *error = failure;
    return failure.isEmpty();
}

void waitForReleases(int timeoutMs)
{
    SpareEngine::drop(timeoutMs);
    MpvCore::waitForReleases(timeoutMs);
}

} // namespace MediaEngine
