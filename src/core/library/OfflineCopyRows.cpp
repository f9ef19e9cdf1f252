/*
 * Reads and writes the offline_copies table through prepared statements with positional
 * placeholders. Path and record can each be NULL, so a row may carry one side alone. Writing both
 * sides replaces the row whole, while writing one side merges it into what is there. Forgetting
 * goes either by id alone or also by the path the caller last saw, which leaves a row alone once
 * its path has changed.
 */
#include "core/library/OfflineCopyRows.h"

namespace OfflineCopyRows {

namespace {

// SQL NULL becomes no value, while stored empty text stays a present, empty string.
std::optional<QString> textOrNone(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// Columns are taken by position, so a SELECT read through this must list id, path and record in
// that order, and the query must already stand on a row.
Row rowOf(const QSqlQuery &query)
{
    return Row{query.value(0).toString(), textOrNone(query.value(1)), textOrNone(query.value(2))};
}

// The SQL's first placeholder must be the id and its second the text.
void bindAndRun(LibraryDatabase &db, const QString &sql, const QString &id, const QString &text)
{
    QSqlQuery query = db.prepare(sql);
    query.bindValue(0, id);
    query.bindValue(1, text);
    db.run(query);
}

} // namespace

QList<Row> all(LibraryDatabase &db)
{
    QSqlQuery query = db.prepare(QStringLiteral("SELECT id, path, record FROM offline_copies ORDER BY id"));
    db.run(query);
    QList<Row> rows;
    while (query.next())
        rows.append(rowOf(query));
    return rows;
}

std::optional<Row> find(LibraryDatabase &db, const QString &id)
{
    QSqlQuery query = db.prepare(QStringLiteral("SELECT id, path, record FROM offline_copies WHERE id = ?"));
    query.bindValue(0, id);
    db.run(query);
    if (!query.next())
        return std::nullopt;
    return rowOf(query);
}

void put(LibraryDatabase &db, const QString &id, const QString &path, const QString &record)
{
    QSqlQuery query = db.prepare(QStringLiteral("INSERT OR REPLACE INTO offline_copies (id, path, record) VALUES (?, ?, ?)"));
    query.bindValue(0, id);
    query.bindValue(1, path);
    query.bindValue(2, record);
    db.run(query);
}

void putPath(LibraryDatabase &db, const QString &id, const QString &path)
{
    bindAndRun(db,
               QStringLiteral("INSERT INTO offline_copies (id, path) VALUES (?, ?) ON CONFLICT (id) DO UPDATE SET path = excluded.path"),
               id, path);
}

void putRecord(LibraryDatabase &db, const QString &id, const QString &record)
{
    bindAndRun(db,
               QStringLiteral("INSERT INTO offline_copies (id, record) VALUES (?, ?) ON CONFLICT (id) DO UPDATE SET record = excluded.record"),
               id, record);
}

bool forgetPath(LibraryDatabase &db, const QString &id, const QString &path)
{
    // A NULL path never equals the bound one, so a row already without a path counts as unchanged.
    QSqlQuery query = db.prepare(QStringLiteral("UPDATE offline_copies SET path = NULL WHERE id = ? AND path = ?"));
    query.bindValue(0, id);
    query.bindValue(1, path);
    db.run(query);
    // Read before the DELETE below: SQLite counts changes per connection, so afterwards the number
    // could be that of the DELETE.
    const bool changed = query.numRowsAffected() > 0;
    // A row left with neither side records nothing.
    db.execute(QStringLiteral("DELETE FROM offline_copies WHERE path IS NULL AND record IS NULL"));
    return changed;
}

void forget(LibraryDatabase &db, const QString &id)
{
    QSqlQuery query = db.prepare(QStringLiteral("DELETE FROM offline_copies WHERE id = ?"));
    query.bindValue(0, id);
    db.run(query);
}

void forgetCopyAt(LibraryDatabase &db, const QString &id, const QString &path)
{
    bindAndRun(db, QStringLiteral("DELETE FROM offline_copies WHERE id = ? AND path = ?"), id, path);
}

} // namespace OfflineCopyRows
