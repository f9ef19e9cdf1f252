#include "core/models/SourceAddresses.h"

#include "core/config/AppSettings.h"
#include "core/hosts/SourceHosts.h"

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
    // Hosts whose paths carry their own scheme ("fshare:file:", "gdrive:", ...).
    for (const SourceHosts::Row &host : SourceHosts::all()) {
        if (!host.scheme.isEmpty() && path.startsWith(host.scheme))
            return host.host;
    }
    // Drive files, whose paths are the drive's own addresses.
    if (startsWithAddress(path, addresses.graphBaseUrl))
        return SourceHost::onedrive;
    if (startsWithAddress(path, addresses.googleDriveDownloadPrefix))
        return SourceHost::gdrive;
    if (!serverKey.isEmpty())
        return SourceHost::tavrin;
    return std::nullopt;
}
