/*
 * Checks that the engine library can be loaded and waits for its instances to end at shutdown.
 */
#include "features/video_player/MediaEngine.h"

#include "features/video_player/MpvApi.h"
#include "features/video_player/MpvCore.h"
#include "features/video_player/SpareEngine.h"

#include <clocale>
#include <cstring>

namespace MediaEngine {

bool initializeOnce(QString *error)
{
    // The static is initialised once even when several threads call; a failure is kept and given
    // to later calls without a new try.
    static const QString failure = [] {
        const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
        if (!numeric || std::strcmp(numeric, "C") != 0)
            return QStringLiteral("the numeric locale must be \"C\"");
        QString loadError;
        if (!MpvApi::load(&loadError))
            return loadError;
        return QString();
    }();
    if (!failure.isEmpty() && error)
        *error = failure;
    return failure.isEmpty();
}

void waitForReleases(int timeoutMs)
{
    // Dropped first, so that its release is among those the next call waits for.
    SpareEngine::drop(timeoutMs);
    MpvCore::waitForReleases(timeoutMs);
}

} // namespace MediaEngine
