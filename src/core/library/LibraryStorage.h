#pragma once

#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"
#include "core/models/RecentEntry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The library's lists and the rules its merges share. The keys are those under which earlier
// versions kept the library in the preferences store (see LegacyLibraryMove); the last opened file
// and its progress keep their names in the library's store.
namespace LibraryStorage {

inline const QString kSavedMovieFiles = QStringLiteral("savedMovieFiles");
inline const QString kSavedTvGroups = QStringLiteral("savedTvGroups");
inline const QString kRecentEntries = QStringLiteral("recentEntries");
inline const QString kLastOpenedFile = QStringLiteral("lastOpenedFile");
inline const QString kLastOpenedProgress = QStringLiteral("lastOpenedProgress");
inline const QString kReadingProgressPrefix = QStringLiteral("reading_progress_");
inline const QString kVideoPositionPrefix = QStringLiteral("video_pos_");
// The program's folder in the user's documents folder (local imports are copied there).
inline const QString kLibraryFolderName = QStringLiteral("Ciravo");

struct Lists {
    QList<MediaFile> files;
    QList<MediaGroup> groups;
};
// Both lists with local paths moved into this device's documents folder (see LocalPathRebase).
Lists rebased(Lists lists, const QString &documentsDir);

// Whether a preferences key belongs to the library and is removed when its cache is cleared.
bool isLibraryKey(const QString &key);

// The records of `incoming` whose id is neither in `known` nor earlier in `incoming`, in order.
template <typename Record>
QList<Record> withNewIds(const QList<Record> &incoming, QSet<QString> known)
{
    QList<Record> added;
    for (const Record &r : incoming) {
        if (known.contains(r.id))
            continue;
        known.insert(r.id);
        added.append(r);
    }
    return added;
}

template <typename Record>
QSet<QString> idsOf(const QList<Record> &records)
{
    QSet<QString> ids;
    ids.reserve(records.size());
    for (const Record &r : records)
        ids.insert(r.id);
    return ids;
}

// The records of `incoming` whose id is neither among `known` nor earlier in `incoming`, in order.
// The ids of `known` are only gathered when something comes in: `known` may be a whole library.
template <typename Record>
QList<Record> withNewIds(const QList<Record> &incoming, const QList<Record> &known)
{
    if (incoming.isEmpty())
        return {};
    return withNewIds(incoming, idsOf(known));
}

} // namespace LibraryStorage
