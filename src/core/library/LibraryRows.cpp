/*
 * Turns library records into table rows and back over the caller's connection. For films and
 * groups, the insert statement decides whether a known id is overwritten or left alone, and
 * putFile or putGroup binds the columns and runs it once per record. The json column holds the
 * record and is what the lists are read back from; the columns beside it are copies of single
 * fields. A NULL id (or NULL input, for recent entries) marks a text kept unread, which list reads
 * and replacements pass over. Functions of several statements rely on the caller's transaction to
 * count as one change.
 */
#include "core/library/LibraryRows.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLibraryRows, "ciravo.library.rows")

namespace LibraryRows {

namespace {

// No text becomes a null variant of string type, which is bound as SQL NULL.
QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant(QMetaType(QMetaType::QString));
}

// Milliseconds are kept, so a quarter second past noon ends in "12:00:00.250"; an invalid date is
// stored as NULL, not as an empty text.
QVariant dateText(const QDateTime &at)
{
    return at.isValid() ? QVariant(at.toString(Qt::ISODateWithMs)) : QVariant(QMetaType(QMetaType::QString));
}

// The rows of one table, read in order; the unreadable ones are counted and logged once.
template <typename Record>
QList<Record> readRecords(LibraryDatabase &db, const QString &table)
{
    // The cast makes the driver hand over bytes, which reach the parser without a detour through a
    // UTF-16 QString. A table name cannot be a bound parameter, so it is joined in; callers pass
    // fixed names.
    QSqlQuery query = db.prepare(QStringLiteral("SELECT CAST(json AS BLOB) FROM %1 WHERE id IS NOT NULL ORDER BY seq").arg(table));
    db.run(query);
    QList<Record> records;
    int unreadable = 0;
    QString firstError;
    while (query.next()) {
        auto record = Record::fromJsonUtf8(query.value(0).toByteArray());
        if (record) {
            records.append(std::move(record).value());
        } else if (++unreadable == 1) {
            // Only the first error text is kept: three unreadable rows give one warning with the
            // count 3 and the first row's error.
            firstError = record.error();
        }
    }
    if (unreadable > 0)
        qCWarning(lcLibraryRows).noquote() << "[Library] kept" << unreadable << "stored records of" << table
                                           << "that this version cannot read, first:" << firstError;
    return records;
}

// Serves kPutFile and kAddFile alike, as both take their four values in this order. The json text
// comes separately from the record so that addFileText can store one exactly as it was received.
void putFile(QSqlQuery &query, LibraryDatabase &db, const MediaFile &f, const QString &text)
{
    query.bindValue(0, f.id);
    query.bindValue(1, f.name);
    query.bindValue(2, dateText(f.addedAt));
    query.bindValue(3, text);
    db.run(query);
}

// The source code sits at 3 and moves the json to 4, so a statement made for files does not fit
// here.
void putGroup(QSqlQuery &query, LibraryDatabase &db, const MediaGroup &g, const QString &text)
{
    query.bindValue(0, g.id);
    query.bindValue(1, g.name);
    query.bindValue(2, dateText(g.addedAt));
    query.bindValue(3, textOrNull(g.sourceCode));
    query.bindValue(4, text);
    db.run(query);
}

// An upsert changes the existing row in place. Its seq is not in the SET list, so a replaced film
// keeps its position; INSERT OR REPLACE would delete the row and insert a new one.
const QString kPutFile = QStringLiteral(
    "INSERT INTO library_files (id, name, added_at, json) VALUES (?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET"
    " name = excluded.name, added_at = excluded.added_at, json = excluded.json");
// A known id leaves the stored row untouched and counts as 0 affected rows, which is how callers
// learn that nothing was added.
const QString kAddFile = QStringLiteral(
    "INSERT INTO library_files (id, name, added_at, json) VALUES (?, ?, ?, ?) ON CONFLICT (id) DO NOTHING");
// A column added to this insert belongs in the SET list too, or a replaced group would keep its
// old value there.
const QString kPutGroup = QStringLiteral(
    "INSERT INTO library_groups (id, name, added_at, source_code, json) VALUES (?, ?, ?, ?, ?) ON CONFLICT (id)"
    " DO UPDATE SET name = excluded.name, added_at = excluded.added_at, source_code = excluded.source_code,"
    " json = excluded.json");
const QString kAddGroup = QStringLiteral(
    "INSERT INTO library_groups (id, name, added_at, source_code, json) VALUES (?, ?, ?, ?, ?) ON CONFLICT (id)"
    " DO NOTHING");

// An id without a row deletes nothing and is no error. Rows with a NULL id never match the
// comparison, so they stay.
void dropIds(LibraryDatabase &db, const QString &table, const QSet<QString> &ids)
{
    QSqlQuery query = db.prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table));
    for (const QString &id : ids) {
        query.bindValue(0, id);
        db.run(query);
    }
}

// Only json is given, so the row has no id (or input) and the IS NOT NULL filters skip it.
void keepUnreadable(LibraryDatabase &db, const QString &table, const QString &text)
{
    QSqlQuery query = db.prepare(QStringLiteral("INSERT INTO %1 (json) VALUES (?)").arg(table));
    query.bindValue(0, text);
    db.run(query);
}

} // namespace

// These are two queries: outside a transaction another process could commit between them, and the
// groups would be newer than the films.
Lists readLists(LibraryDatabase &db)
{
    return {readRecords<MediaFile>(db, QStringLiteral("library_files")),
            readRecords<MediaGroup>(db, QStringLiteral("library_groups"))};
}

// A failing record throws out of the loop; the ones written before it are undone only by the
// caller's rollback.
void putFiles(LibraryDatabase &db, const QList<MediaFile> &files)
{
    QSqlQuery query = db.prepare(kPutFile);
    for (const MediaFile &f : files)
        putFile(query, db, f, f.toJsonString());
}

void putGroups(LibraryDatabase &db, const QList<MediaGroup> &groups)
{
    QSqlQuery query = db.prepare(kPutGroup);
    for (const MediaGroup &g : groups)
        putGroup(query, db, g, g.toJsonString());
}

int addMissingFiles(LibraryDatabase &db, const QList<MediaFile> &files)
{
    QSqlQuery query = db.prepare(kAddFile);
    int added = 0;
    for (const MediaFile &f : files) {
        putFile(query, db, f, f.toJsonString());
        // With b already stored, the ids a, b, a add 1 + 0 + 0 = 1.
        added += query.numRowsAffected() > 0 ? 1 : 0;
    }
    return added;
}

int addMissingGroups(LibraryDatabase &db, const QList<MediaGroup> &groups)
{
    QSqlQuery query = db.prepare(kAddGroup);
    int added = 0;
    for (const MediaGroup &g : groups) {
        putGroup(query, db, g, g.toJsonString());
        added += query.numRowsAffected() > 0 ? 1 : 0;
    }
    return added;
}

void dropFiles(LibraryDatabase &db, const QSet<QString> &ids)
{
    dropIds(db, QStringLiteral("library_files"), ids);
}

void dropGroups(LibraryDatabase &db, const QSet<QString> &ids)
{
    dropIds(db, QStringLiteral("library_groups"), ids);
}

// The old rows go first, so the add statements meet no earlier version of a record and the new
// rows follow list order. Of equal ids the first wins: a, b, a stores a and b. Without a
// transaction, a failure while adding would leave the lists emptied or half filled.
void replaceLists(LibraryDatabase &db, const QList<MediaFile> &files, const QList<MediaGroup> &groups)
{
    db.execute(QStringLiteral("DELETE FROM library_files WHERE id IS NOT NULL"));
    db.execute(QStringLiteral("DELETE FROM library_groups WHERE id IS NOT NULL"));
    addMissingFiles(db, files);
    addMissingGroups(db, groups);
}

void keepUnreadableFile(LibraryDatabase &db, const QString &text)
{
    keepUnreadable(db, QStringLiteral("library_files"), text);
}

void keepUnreadableGroup(LibraryDatabase &db, const QString &text)
{
    keepUnreadable(db, QStringLiteral("library_groups"), text);
}

// The record supplies only the id, name and date columns; json gets the given text, so whatever
// the record type does not carry is preserved.
bool addFileText(LibraryDatabase &db, const MediaFile &file, const QString &text)
{
    QSqlQuery query = db.prepare(kAddFile);
    putFile(query, db, file, text);
    return query.numRowsAffected() > 0;
}

bool addGroupText(LibraryDatabase &db, const MediaGroup &group, const QString &text)
{
    QSqlQuery query = db.prepare(kAddGroup);
    putGroup(query, db, group, text);
    return query.numRowsAffected() > 0;
}

// Unlike readRecords, this skips an entry that does not parse without logging it.
QList<RecentEntry> readRecentEntries(LibraryDatabase &db)
{
    QSqlQuery query = db.prepare(QStringLiteral("SELECT json FROM recent_entries WHERE input IS NOT NULL ORDER BY seq"));
    db.run(query);
    QList<RecentEntry> entries;
    while (query.next()) {
        if (auto entry = RecentEntry::fromJsonString(query.value(0).toString()))
            entries.append(std::move(entry).value());
    }
    return entries;
}

// Insertion order becomes reading order, so the caller's list must already be sorted.
void writeRecentEntries(LibraryDatabase &db, const QList<RecentEntry> &entries)
{
    db.execute(QStringLiteral("DELETE FROM recent_entries WHERE input IS NOT NULL"));
    QSqlQuery query = db.prepare(QStringLiteral("INSERT INTO recent_entries (input, json) VALUES (?, ?)"));
    for (const RecentEntry &e : entries) {
        query.bindValue(0, e.input);
        query.bindValue(1, e.toJsonString());
        db.run(query);
    }
}

void keepUnreadableRecentEntry(LibraryDatabase &db, const QString &text)
{
    keepUnreadable(db, QStringLiteral("recent_entries"), text);
}

// No value means no row; a stored empty text still answers a present, empty string.
std::optional<QString> value(LibraryDatabase &db, const QString &key)
{
    QSqlQuery query = db.prepare(QStringLiteral("SELECT value FROM library_values WHERE key = ?"));
    query.bindValue(0, key);
    db.run(query);
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

void setValue(LibraryDatabase &db, const QString &key, const QString &value)
{
    QSqlQuery query = db.prepare(QStringLiteral("INSERT OR REPLACE INTO library_values (key, value) VALUES (?, ?)"));
    query.bindValue(0, key);
    query.bindValue(1, value);
    db.run(query);
}

void removeValue(LibraryDatabase &db, const QString &key)
{
    QSqlQuery query = db.prepare(QStringLiteral("DELETE FROM library_values WHERE key = ?"));
    query.bindValue(0, key);
    db.run(query);
}

// No value means that no position was stored, which differs from a stored 0.0.
std::optional<double> position(LibraryDatabase &db, const QString &fileName)
{
    QSqlQuery query = db.prepare(QStringLiteral("SELECT seconds FROM file_positions WHERE name = ?"));
    query.bindValue(0, fileName);
    db.run(query);
    if (!query.next())
        return std::nullopt;
    return query.value(0).toDouble();
}

void setPosition(LibraryDatabase &db, const QString &fileName, double seconds)
{
    QSqlQuery query = db.prepare(QStringLiteral("INSERT OR REPLACE INTO file_positions (name, seconds) VALUES (?, ?)"));
    query.bindValue(0, fileName);
    query.bindValue(1, seconds);
    db.run(query);
}

std::optional<ReadingProgress> progress(LibraryDatabase &db, const QString &fileName)
{
    QSqlQuery query = db.prepare(QStringLiteral("SELECT json FROM reading_progress WHERE name = ?"));
    query.bindValue(0, fileName);
    db.run(query);
    if (!query.next())
        return std::nullopt;
    return ReadingProgress::fromJsonString(query.value(0).toString()).toOptional();
}

// Names without a row, or whose text does not parse, are simply absent from the result.
QHash<QString, ReadingProgress> progressOf(LibraryDatabase &db, const QStringList &fileNames)
{
    QHash<QString, ReadingProgress> found;
    QSqlQuery query = db.prepare(QStringLiteral("SELECT json FROM reading_progress WHERE name = ?"));
    for (const QString &name : fileNames) {
        query.bindValue(0, name);
        db.run(query);
        if (query.next()) {
            if (auto read = ReadingProgress::fromJsonString(query.value(0).toString()).toOptional())
                found.insert(name, *read);
        }
        // Only one row is taken, so the SELECT may still be active; finishing it releases its read
        // before the next name is bound.
        query.finish();
    }
    return found;
}

// The text is stored unparsed; progress() and progressOf() parse it when reading.
void setProgressText(LibraryDatabase &db, const QString &fileName, const QString &json)
{
    QSqlQuery query = db.prepare(QStringLiteral("INSERT OR REPLACE INTO reading_progress (name, json) VALUES (?, ?)"));
    query.bindValue(0, fileName);
    query.bindValue(1, json);
    db.run(query);
}

void clearFileData(LibraryDatabase &db)
{
    db.execute(QStringLiteral("DELETE FROM file_positions"));
    db.execute(QStringLiteral("DELETE FROM reading_progress"));
}

// No IS NOT NULL filter here, so the unread texts that replaceLists spares are deleted too.
void clearAll(LibraryDatabase &db)
{
    db.execute(QStringLiteral("DELETE FROM library_files"));
    db.execute(QStringLiteral("DELETE FROM library_groups"));
    db.execute(QStringLiteral("DELETE FROM recent_entries"));
    // The store's own marks ("store." keys) stay.
    db.execute(QStringLiteral("DELETE FROM library_values WHERE key NOT LIKE 'store.%'"));
    clearFileData(db);
}

} // namespace LibraryRows
