#pragma once

#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"
#include "core/models/RecentEntry.h"

#include "core/storage/PreferencesStore.h"
#include "core/utils/ThreadHeap.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The library's keys of the preferences store and the stored forms of its lists: one JSON text per
// record. Reading drops each record that cannot be read and keeps the others.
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

QList<MediaFile> readFiles(const PreferencesStore &prefs);
// Both lists with local paths moved into this device's documents folder (see LocalPathRebase).
struct Lists {
    QList<MediaFile> files;
    QList<MediaGroup> groups;
};
Lists readRebasedLists(const PreferencesStore &prefs, const QString &documentsDir);
// The stored texts of both lists (UTF-8), read only when called (on any thread): cheap to take.
struct StoredTexts {
    PreferencesStore::Utf8ListReader files;
    PreferencesStore::Utf8ListReader groups;
};
StoredTexts readTexts(const PreferencesStore &prefs);
// The records of stored texts with local paths re-based; touches no store, so it may run on any thread.
// The allocator pools readied for the records are kept in `heap` when it is given, so that what the
// caller makes of the records next is carved from them too.
Lists parseRebasedLists(const StoredTexts &texts, const QString &documentsDir, ThreadHeapReservation *heap = nullptr);
QList<MediaGroup> readGroups(const PreferencesStore &prefs);
QList<RecentEntry> readRecentEntries(const PreferencesStore &prefs);

QStringList fileTexts(const QList<MediaFile> &files);
QStringList groupTexts(const QList<MediaGroup> &groups);
// Writes "savedMovieFiles" and then "savedTvGroups".
void writeLists(PreferencesStore &prefs, const QList<MediaFile> &files, const QList<MediaGroup> &groups);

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
