#include "features/video_player/MediaEngine.h"

#include <clocale>
#include <cstring>
#include <mpv/client.h>

namespace MediaEngine {

bool initializeOnce(QString *error)
{
    static const QString failure = [] {
        const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
        if (!numeric || std::strcmp(numeric, "C") != 0)
            return QStringLiteral("the numeric locale must be \"C\"");
        const unsigned long version = mpv_client_api_version();
        if ((version >> 16) != MPV_CLIENT_API_VERSION >> 16)
            return QStringLiteral("libmpv client API %1 is not the one built against").arg(version >> 16);
        return QString();
    }();
    if (!failure.isEmpty() && error)
        *error = failure;
    return failure.isEmpty();
}

} // namespace MediaEngine
