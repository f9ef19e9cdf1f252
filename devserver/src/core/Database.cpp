/*
 * Opens a named SQLite connection, creates the tables it lacks and runs single statements on it.
 * The connection lives in Qt's registry under m_connection, and exec fetches it from there through
 * handle(), so open must have succeeded first. Failures while opening go to the caller's error
 * text, while failures of later statements go to the log.
 */
#include "core/Database.h"

#include "core/Log.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Run at each open, so every statement must be harmless when repeated. IF NOT EXISTS also means
// that a column added here does not reach a table that already exists.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS identity_users ("
    " uid TEXT PRIMARY KEY, email TEXT UNIQUE COLLATE NOCASE, password_hash TEXT,"
    " display_name TEXT NOT NULL DEFAULT '', disabled INTEGER NOT NULL DEFAULT 0,"
    " provider TEXT NOT NULL DEFAULT 'password', created_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS refresh_tokens ("
    " token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL, provider TEXT NOT NULL,"
    " created_at INTEGER NOT NULL, expired INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS documents ("
    " path TEXT PRIMARY KEY, parent TEXT NOT NULL, fields TEXT NOT NULL,"
    " create_time TEXT NOT NULL, update_time TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS documents_parent ON documents(parent)",
    "CREATE TABLE IF NOT EXISTS backend_accounts ("
    " email TEXT PRIMARY KEY COLLATE NOCASE, name TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS one_time_codes ("
    " email TEXT PRIMARY KEY COLLATE NOCASE, code_hash TEXT NOT NULL, expires_at INTEGER NOT NULL,"
    " attempts INTEGER NOT NULL DEFAULT 0)",
};

} // namespace

bool Database::open(const QString &path, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, db.lastError().text());
        return false;
    }
    QSqlQuery query(db);
    // With a write-ahead log, readers can go on while a write is under way.
    query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    for (const char *statement : kSchema) {
        if (!query.exec(QString::fromLatin1(statement))) {
            *error = QStringLiteral("cannot create the schema: %1").arg(query.lastError().text());
            return false;
        }
    }
    return true;
}

bool Database::exec(QSqlQuery &query, const QString &sql, const QVariantList &values) const
{
    // Replaces whatever the caller's query held, including unread rows. After a true result the
    // caller reads the rows from this same object.
    query = QSqlQuery(handle());
    if (!query.prepare(sql)) {
        qCWarning(lcServer).noquote() << "[devserver] SQL prepare failed:" << query.lastError().text();
        return false;
    }
    // Values are bound by position, so their order must match the placeholders in the SQL.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qCWarning(lcServer).noquote() << "[devserver] SQL failed:" << query.lastError().text();
        return false;
    }
    return true;
}
