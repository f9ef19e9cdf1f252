/*
 * Fits stored lists to this device's documents folder and recognises the library's preferences
 * keys.
 */
#include "core/library/LibraryStorage.h"

#include "core/library/LocalPathRebase.h"

namespace LibraryStorage {

// A record is replaced only when a moved version comes back; order and count stay.
Lists rebased(Lists lists, const QString &documentsDir)
{
    for (MediaFile &f : lists.files) {
        if (auto moved = LocalPathRebase::movedFile(f, documentsDir))
            f = std::move(*moved);
    }
    for (MediaGroup &g : lists.groups) {
        if (auto moved = LocalPathRebase::movedGroup(g, documentsDir))
            g = std::move(*moved);
    }
    return lists;
}

// Per-file keys match by prefix, so "video_pos_a.mkv" counts.
bool isLibraryKey(const QString &key)
{
    return key == kSavedMovieFiles || key == kSavedTvGroups || key == kLastOpenedFile || key == kLastOpenedProgress
        || key == kRecentEntries || key.startsWith(kVideoPositionPrefix) || key.startsWith(kReadingProgressPrefix);
}

} // namespace LibraryStorage
