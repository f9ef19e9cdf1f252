#pragma once

#include "core/models/MediaEnums.h"

#include <QString>
#include <optional>

struct AppSettings;

// The deployment addresses that tell a drive file's host from its path. Kept apart from the settings
// object so that records carry no global state.
struct SourceAddresses {
    QString graphBaseUrl;              // Microsoft Graph base address
    QString googleDriveDownloadPrefix; // Drive API base address + "/drive/"

    static SourceAddresses fromSettings(const AppSettings &settings);
};

// Where the file or folder at `path` lives; `serverKey` is "" when the record has none. The path
// prefix decides first, a non-empty server key means a back-end file server, and anything else
// (local files, direct addresses, local and address groups) has no host.
std::optional<SourceHost> sourceHostFor(const QString &path, const QString &serverKey,
                                        const SourceAddresses &addresses);
