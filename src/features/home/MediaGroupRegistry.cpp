/*
 * Keeps the groups in a table that is created on first use and lives until the process ends.
 */
#include "features/home/MediaGroupRegistry.h"

#include <QHash>

namespace {
QHash<QString, MediaGroup> &table()
{
    static QHash<QString, MediaGroup> groups;
    return groups;
}
} // namespace

MediaGroup MediaGroupRegistry::registerGroup(const MediaGroup &group)
{
    return *table().insert(group.id, group);
}

// Returns a copy, so a later registration under the same id does not change it.
std::optional<MediaGroup> MediaGroupRegistry::get(const QString &id)
{
    const auto it = table().constFind(id);
    if (it == table().constEnd())
        return std::nullopt;
    return *it;
}
