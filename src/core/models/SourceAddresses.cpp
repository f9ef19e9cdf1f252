#include "core/models/SourceAddresses.h"

#include "core/config/AppSettings.h"

SourceAddresses SourceAddresses::fromSettings(const AppSettings &settings)
{
    return SourceAddresses{settings.graphApiBaseUrl, settings.googleDriveDownloadPrefix()};
}

namespace {
bool startsWithAddress(const QString &path, const QString &address)
{
    // An unset address must not match every path.
    return !address.isEmpty() && path.startsWith(address);
}
} // namespace

std::optional<SourceHost> sourceHostFor(const QString &path, const QString &serverKey,
                                        const SourceAddresses &addresses)
{
    if (path.startsWith(QLatin1String("webdav:")))
        return SourceHost::webdav;
    if (path.startsWith(QLatin1String("pikpak:")))
        return SourceHost::pikpak;
    if (path.startsWith(QLatin1String("fshare:")))
        return SourceHost::fshare;
    if (path.startsWith(QLatin1String("onedrive:")) || startsWithAddress(path, addresses.graphBaseUrl))
        return SourceHost::onedrive;
    if (path.startsWith(QLatin1String("gdrive:")) || startsWithAddress(path, addresses.googleDriveDownloadPrefix))
        return SourceHost::gdrive;
    if (!serverKey.isEmpty())
        return SourceHost::tavrin;
    return std::nullopt;
}
