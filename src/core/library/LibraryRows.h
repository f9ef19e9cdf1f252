#pragma once

#include "core/library/LibraryDatabase.h"
#include "core/library/LibraryStorage.h"
#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"
#include "core/models/ReadingProgress.h"
#include "core/models/RecentEntry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The rows of the library's store, read and written one record at a time. Callers hold the
// transaction (LibraryDatabase::write / read); none of these starts one.
namespace LibraryRows {

using LibraryStorage::Lists;

// Every readable film and group in the order they joined the library. A row this version cannot
// read is left where it is (and logged): it never hides its neighbours.
Lists readLists(LibraryDatabase &db);

// Adds each record, or replaces the stored form of the one with its id (which keeps its place).
void putFiles(LibraryDatabase &db, const QList<MediaFile> &files);
void putGroups(LibraryDatabase &db, const QList<MediaGroup> &groups);
// Adds the records whose id the store lacks (the first of equal ids), after the others; answers
// how many it added.
int addMissingFiles(LibraryDatabase &db, const QList<MediaFile> &files);
int addMissingGroups(LibraryDatabase &db, const QList<MediaGroup> &groups);
void dropFiles(LibraryDatabase &db, const QSet<QString> &ids);
void dropGroups(LibraryDatabase &db, const QSet<QString> &ids);
// Replaces every readable film and group with these, in this order. Rows this version cannot
// read stay.
void replaceLists(LibraryDatabase &db, const QList<MediaFile> &files, const QList<MediaGroup> &groups);
// A stored text this version could not read, kept as it came (the move from the old layout).
void keepUnreadableFile(LibraryDatabase &db, const QString &text);
void keepUnreadableGroup(LibraryDatabase &db, const QString &text);
// A record's stored text as it came, under the id read from it, after the others; false (and
// nothing stored) when the store has that id already.
bool addFileText(LibraryDatabase &db, const MediaFile &file, const QString &text);
bool addGroupText(LibraryDatabase &db, const MediaGroup &group, const QString &text);

QList<RecentEntry> readRecentEntries(LibraryDatabase &db);
// Replaces the readable recent entries (newest first).
void writeRecentEntries(LibraryDatabase &db, const QList<RecentEntry> &entries);
void keepUnreadableRecentEntry(LibraryDatabase &db, const QString &text);

std::optional<QString> value(LibraryDatabase &db, const QString &key);
void setValue(LibraryDatabase &db, const QString &key, const QString &value);
void removeValue(LibraryDatabase &db, const QString &key);

std::optional<double> position(LibraryDatabase &db, const QString &fileName);
void setPosition(LibraryDatabase &db, const QString &fileName, double seconds);
// The stored progress of a file; none when there is none or it cannot be read.
std::optional<ReadingProgress> progress(LibraryDatabase &db, const QString &fileName);
// The readable progress of each of these files that has one, by name.
QHash<QString, ReadingProgress> progressOf(LibraryDatabase &db, const QStringList &fileNames);
void setProgressText(LibraryDatabase &db, const QString &fileName, const QString &json);
// Forgets every position and progress.
void clearFileData(LibraryDatabase &db);
// Forgets everything: records, recent entries, values, positions and progress.
void clearAll(LibraryDatabase &db);

} // namespace LibraryRows
