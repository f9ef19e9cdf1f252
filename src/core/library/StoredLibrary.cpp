/*
 * Combines the library's row functions with the database's read and write calls. An export goes
 * through readLists, so a backup holds the paths as re-based, not as stored.
 */
#include "core/library/StoredLibrary.h"

#include "core/library/LegacyLibraryMove.h"
#include "core/library/LibraryRows.h"

namespace StoredLibrary {

std::unique_ptr<LibraryDatabase> open(const QString &libraryFile, PreferencesStore *legacyPreferences)
{
    auto db = std::make_unique<LibraryDatabase>(libraryFile);
    // A null pointer skips the move and just opens the store.
    if (legacyPreferences)
        LegacyLibraryMove::run(*legacyPreferences, *db);
    return db;
}

LibraryStorage::Lists readLists(LibraryDatabase &db, const QString &documentsDir)
{
    return LibraryStorage::rebased(db.read([&] { return LibraryRows::readLists(db); }), documentsDir);
}

Merged importBackup(LibraryDatabase &db, const LibraryBackup::Contents &backup)
{
    return db.write([&] {
        // Files are added before groups, as braced initializers are evaluated left to right.
        return Merged{LibraryRows::addMissingFiles(db, backup.files), LibraryRows::addMissingGroups(db, backup.groups)};
    });
}

QByteArray exportBackup(LibraryDatabase &db, const QString &documentsDir)
{
    const LibraryStorage::Lists lists = readLists(db, documentsDir);
    return LibraryBackup::toJson(lists.files, lists.groups);
}

} // namespace StoredLibrary
