#pragma once

#include "core/library/LibraryBackupFile.h"
#include "core/library/LibraryDatabase.h"
#include "core/library/LibraryStorage.h"

#include <QByteArray>
#include <QString>
#include <memory>

class PreferencesStore;

// The library's store as a process without a window uses it (the command line): straight on the
// data dir's store, on the calling thread.
namespace StoredLibrary {

// Opens the store, first moving in a library that earlier versions kept in `legacyPreferences`
// (whose keys then leave it: flush it before the process ends).
std::unique_ptr<LibraryDatabase> open(const QString &libraryFile, PreferencesStore *legacyPreferences);

// Both lists, local paths re-based into `documentsDir`.
LibraryStorage::Lists readLists(LibraryDatabase &db, const QString &documentsDir);

struct Merged {
    int files = 0;
    int groups = 0;
};
// Adds the backup's records whose ids the store lacks, after the others, in one transaction.
Merged importBackup(LibraryDatabase &db, const LibraryBackup::Contents &backup);
QByteArray exportBackup(LibraryDatabase &db, const QString &documentsDir);

} // namespace StoredLibrary
