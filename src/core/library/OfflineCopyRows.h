#pragma once

#include "core/library/LibraryDatabase.h"

#include <QList>
#include <QString>
#include <optional>

// The rows of the library's store that record offline copies: one per copy, by its record's id.
// Callers hold the transaction (LibraryDatabase::write / read); none of these starts one.
namespace OfflineCopyRows {

struct Row {
    QString id;
    std::optional<QString> path; // where the copy is
    std::optional<QString> record; // the record's stored JSON form, as it came
};

// Every row, by id.
QList<Row> all(LibraryDatabase &db);
std::optional<Row> find(LibraryDatabase &db, const QString &id);

// Records a finished copy: its path and its record's stored form.
void put(LibraryDatabase &db, const QString &id, const QString &path, const QString &record);
// Sets one side of a row only, keeping the other (the move from the old layout, which held them
// under two keys).
void putPath(LibraryDatabase &db, const QString &id, const QString &path);
void putRecord(LibraryDatabase &db, const QString &id, const QString &record);
// Forgets the path only if it is still `path` (a copy found gone); answers whether it did.
bool forgetPath(LibraryDatabase &db, const QString &id, const QString &path);
void forget(LibraryDatabase &db, const QString &id);
// Forgets the row only if its path is still `path` (a copy found gone, record and all).
void forgetCopyAt(LibraryDatabase &db, const QString &id, const QString &path);

} // namespace OfflineCopyRows
