#include "core/library/LibraryDatabase.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

// Each step brings the tables from the version before it (its index) to the next one.
const char *const kSchemaSteps[] = {
    // Films and groups: one row per record in the order they joined the library, with the
    // columns that look-ups and sorting need, and the record's stored JSON form whole. A row
    // without an id holds a record this version could not read, kept as it came.
    "CREATE TABLE library_files (seq INTEGER PRIMARY KEY, id TEXT UNIQUE, name TEXT, added_at TEXT,"
    " json TEXT NOT NULL);"
    "CREATE TABLE library_groups (seq INTEGER PRIMARY KEY, id TEXT UNIQUE, name TEXT, added_at TEXT,"
    " source_code TEXT, json TEXT NOT NULL);"
    "CREATE INDEX library_groups_by_source_code ON library_groups (source_code);"
    // The recent inputs, newest first.
    "CREATE TABLE recent_entries (seq INTEGER PRIMARY KEY, input TEXT, json TEXT NOT NULL);"
    // Per file (by its name): where playing stopped, and how far it was read.
    "CREATE TABLE file_positions (name TEXT PRIMARY KEY, seconds REAL NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE reading_progress (name TEXT PRIMARY KEY, json TEXT NOT NULL) WITHOUT ROWID;"
    // Single values: the last opened file and the like.
    "CREATE TABLE library_values (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;",
    // Offline copies, by the id of their record: where the copy is, and the record's stored JSON
    // form as it was when the copy was made (either may be missing).
    "CREATE TABLE offline_copies (id TEXT PRIMARY KEY, path TEXT, record TEXT) WITHOUT ROWID;",
};
constexpr int kSchemaVersion = int(std::size(kSchemaSteps));

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("ciravo-library-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString describe(const QSqlError &error)
{
    return error.text().isEmpty() ? QStringLiteral("unknown error") : error.text();
}

} // namespace

LibraryDatabase::LibraryDatabase(const QString &filePath)
    : m_filePath(filePath)
    , m_connectionName(nextConnectionName())
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    if (!db.open()) {
        const QString why = describe(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw LibraryDatabaseError(QStringLiteral("cannot open the library store %1: %2").arg(filePath, why).toStdString());
    }
    try {
        // The log survives a killed process whole; only a power cut may take the last commits.
        scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
        bringSchemaUpToDate();
    } catch (const LibraryDatabaseError &e) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw LibraryDatabaseError(QStringLiteral("cannot use the library store %1: %2")
                                       .arg(filePath, QString::fromUtf8(e.what()))
                                       .toStdString());
    }
}

LibraryDatabase::~LibraryDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void LibraryDatabase::bringSchemaUpToDate()
{
    if (scalar(QStringLiteral("PRAGMA user_version")).toInt() == kSchemaVersion)
        return;
    write([this] {
        // Read again inside the transaction: another process may have just done it.
        const int version = scalar(QStringLiteral("PRAGMA user_version")).toInt();
        if (version > kSchemaVersion)
            throw LibraryDatabaseError(QStringLiteral("the library store %1 was written by a newer version (%2)")
                                           .arg(m_filePath)
                                           .arg(version)
                                           .toStdString());
        for (int step = version; step < kSchemaVersion; ++step) {
            for (const QString &statement : QString::fromLatin1(kSchemaSteps[step]).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                execute(statement);
        }
        execute(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
    });
}

QSqlQuery LibraryDatabase::prepare(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw LibraryDatabaseError(QStringLiteral("cannot prepare \"%1\": %2").arg(sql, describe(query.lastError())).toStdString());
    return query;
}

void LibraryDatabase::run(QSqlQuery &query)
{
    if (!query.exec())
        throw LibraryDatabaseError(
            QStringLiteral("\"%1\" failed: %2").arg(query.lastQuery(), describe(query.lastError())).toStdString());
}

void LibraryDatabase::execute(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(sql))
        throw LibraryDatabaseError(QStringLiteral("\"%1\" failed: %2").arg(sql, describe(query.lastError())).toStdString());
}

QVariant LibraryDatabase::scalar(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw LibraryDatabaseError(QStringLiteral("\"%1\" failed: %2").arg(sql, describe(query.lastError())).toStdString());
    return query.next() ? query.value(0) : QVariant();
}

void LibraryDatabase::begin(const QString &statement)
{
    execute(statement);
}

void LibraryDatabase::commit()
{
    execute(QStringLiteral("COMMIT"));
}

void LibraryDatabase::rollback()
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.exec(QStringLiteral("ROLLBACK")); // nothing to undo when the failure ended the transaction
}
