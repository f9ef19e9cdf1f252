/*
 * Moves the library out of the preferences in three steps: take() copies the matching keys into a
 * snapshot, moveInto() writes them to the database in one transaction, and forget() removes them
 * from the preferences. Two marks in the database, one for the library and one for offline copies,
 * decide which keys are still to be moved. The order matters: removing the keys before the
 * transaction has committed could lose them.
 */
#include "core/library/LegacyLibraryMove.h"

#include "core/library/LibraryDatabase.h"
#include "core/library/LibraryRows.h"
#include "core/library/LibraryStorage.h"
#include "core/library/OfflineCopyRows.h"
#include "core/library/StoredListTexts.h"
#include "core/storage/PreferencesStore.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLibraryMove, "ciravo.library.move")

namespace LegacyLibraryMove {

namespace {

const QString kMovedMark = QStringLiteral("store.movedFromPreferences");
const QString kOfflineCopiesMovedMark = QStringLiteral("store.movedOfflineCopies");
// Where earlier versions recorded an offline copy: its path, and its record's stored JSON form.
const QString kOfflinePathPrefix = QStringLiteral("offline_");
// This prefix begins with kOfflinePathPrefix, so isOfflineCopyKey() recognises both kinds with one
// test, but code that tells them apart has to test this one first.
const QString kOfflineRecordPrefix = QStringLiteral("offline_meta_");

using StoredListTexts::elementTexts;
using StoredListTexts::textOf;

// A record that cannot be read, or whose id came earlier in the list (the store holds one record
// per id), is kept as its text without an id.
void moveFiles(LibraryDatabase &db, const QJsonValue &list)
{
    // Records are added in list order, so of two with the same id the first gets the id and the
    // second is kept as bare text.
    for (const QString &text : elementTexts(list)) {
        auto file = MediaFile::fromJsonString(text);
        if (!file || !LibraryRows::addFileText(db, *file, text))
            LibraryRows::keepUnreadableFile(db, text);
    }
}

void moveGroups(LibraryDatabase &db, const QJsonValue &list)
{
    for (const QString &text : elementTexts(list)) {
        auto group = MediaGroup::fromJsonString(text);
        if (!group || !LibraryRows::addGroupText(db, *group, text))
            LibraryRows::keepUnreadableGroup(db, text);
    }
}

void moveRecentEntries(LibraryDatabase &db, const QJsonValue &list)
{
    QList<RecentEntry> readable;
    for (const QString &text : elementTexts(list)) {
        if (auto entry = RecentEntry::fromJsonString(text))
            readable.append(*entry);
        else
            LibraryRows::keepUnreadableRecentEntry(db, text);
    }
    // Readable entries are handed over together, in list order, once the loop has set the
    // unreadable ones aside.
    LibraryRows::writeRecentEntries(db, readable);
}

bool isOfflineCopyKey(const QString &key)
{
    return key.startsWith(kOfflinePathPrefix);
}

} // namespace

bool isMovedKey(const QString &key)
{
    return LibraryStorage::isLibraryKey(key) || isOfflineCopyKey(key);
}

Snapshot take(const PreferencesStore &prefs)
{
    Snapshot snapshot;
    for (const QString &key : prefs.keys()) {
        if (isMovedKey(key))
            snapshot.values.insert(key, prefs.value(key));
    }
    return snapshot;
}

bool moveInto(LibraryDatabase &db, const Snapshot &snapshot)
{
    using namespace LibraryStorage;
    // An empty snapshot sets no marks, so old keys that turn up at a later start can still be
    // moved.
    if (snapshot.isEmpty())
        return false;
    return db.write([&] {
        // The marks are read inside the transaction that sets them, so the check and the move
        // belong together.
        const bool libraryMoved = LibraryRows::value(db, kMovedMark).has_value();
        const bool offlineCopiesMoved = LibraryRows::value(db, kOfflineCopiesMovedMark).has_value();
        if (libraryMoved && offlineCopiesMoved)
            return false;
        const QJsonObject &values = snapshot.values;
        for (auto it = values.begin(); it != values.end(); ++it) {
            const QString &key = it.key();
            const QJsonValue value = it.value();
            // Each key is held against the mark of its own kind. With only the library's mark set,
            // "offline_meta_7" is moved while the saved films are skipped.
            if (isOfflineCopyKey(key) ? offlineCopiesMoved : libraryMoved)
                continue;
            // The order of the last tests matters: if the path prefix came before the record
            // prefix, a string under "offline_meta_7" would be stored as the path of a copy with
            // id "meta_7".
            if (key == kSavedMovieFiles)
                moveFiles(db, value);
            else if (key == kSavedTvGroups)
                moveGroups(db, value);
            else if (key == kRecentEntries)
                moveRecentEntries(db, value);
            else if (key == kLastOpenedFile || key == kLastOpenedProgress)
                LibraryRows::setValue(db, key, textOf(value));
            else if (key.startsWith(kVideoPositionPrefix) && value.isDouble())
                LibraryRows::setPosition(db, key.mid(kVideoPositionPrefix.size()), value.toDouble());
            else if (key.startsWith(kReadingProgressPrefix))
                LibraryRows::setProgressText(db, key.mid(kReadingProgressPrefix.size()), textOf(value));
            else if (key.startsWith(kOfflineRecordPrefix))
                OfflineCopyRows::putRecord(db, key.mid(kOfflineRecordPrefix.size()), textOf(value));
            else if (key.startsWith(kOfflinePathPrefix) && value.isString())
                OfflineCopyRows::putPath(db, key.mid(kOfflinePathPrefix.size()), value.toString());
            else
                qCWarning(lcLibraryMove).noquote() << "[Library] left behind" << key << "- not a value of its kind";
        }
        // Both marks are set even if the snapshot held keys of one kind only, and it is their
        // presence that counts, not their value.
        LibraryRows::setValue(db, kMovedMark, QStringLiteral("1"));
        LibraryRows::setValue(db, kOfflineCopiesMovedMark, QStringLiteral("1"));
        return true;
    });
}

void forget(PreferencesStore &prefs, const Snapshot &snapshot)
{
    // Goes by the snapshot and not by the store's present keys, so a key added since take() is
    // left alone.
    for (auto it = snapshot.values.begin(); it != snapshot.values.end(); ++it)
        prefs.remove(it.key());
}

void run(PreferencesStore &prefs, LibraryDatabase &db)
{
    const Snapshot snapshot = take(prefs);
    if (snapshot.isEmpty())
        return;
    if (moveInto(db, snapshot))
        qCInfo(lcLibraryMove).noquote() << "[Library] moved the library out of the preferences into" << db.filePath();
    // Also reached when moveInto() answers false, which clears keys left over from an earlier
    // committed move. An exception leaving moveInto() skips this line, and the preferences stay as
    // they were.
    forget(prefs, snapshot);
}

} // namespace LegacyLibraryMove
