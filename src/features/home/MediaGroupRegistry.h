#pragma once

#include "core/models/MediaGroup.h"

#include <QString>
#include <optional>

// Hands a group from the screen that opens it to the film-info screen: one table for the whole
// process, from group id to group. Entries are replaced, never removed.
class MediaGroupRegistry {
public:
    // Stores the group under its id (replacing an earlier one) and returns it.
    static MediaGroup registerGroup(const MediaGroup &group);
    static std::optional<MediaGroup> get(const QString &id);
};
