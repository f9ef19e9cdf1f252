#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <stdexcept>

// What went wrong with the library's store, with the driver's own text.
class LibraryDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One connection to the library's SQLite file (write-ahead log, so that readers never wait for a
// writer and a killed process leaves either the last committed state or the one before it). The
// tables are made or brought up to date when it opens. A connection is used only on the thread
// that opened it; several processes may each open the same file (a writer waits up to 30 s for
// another one to finish). Every failure throws LibraryDatabaseError.
class LibraryDatabase {
public:
    explicit LibraryDatabase(const QString &filePath);
    ~LibraryDatabase();
    LibraryDatabase(const LibraryDatabase &) = delete;
    LibraryDatabase &operator=(const LibraryDatabase &) = delete;

    const QString &filePath() const { return m_filePath; }

    QSqlQuery prepare(const QString &sql);
    // Runs a prepared query with the values bound so far.
    void run(QSqlQuery &query);
    void execute(const QString &sql);
    // The first column of the first row of a query without parameters; an invalid value when none.
    QVariant scalar(const QString &sql);

    // Runs `work` in one write transaction, taken at once so that two writers never both read
    // before either writes. It is committed when `work` returns and rolled back when it throws.
    template <typename Work>
    auto write(Work work) -> decltype(work())
    {
        begin(QStringLiteral("BEGIN IMMEDIATE"));
        return finish(work);
    }
    // The same for reads: everything `work` reads comes from one committed state.
    template <typename Work>
    auto read(Work work) -> decltype(work())
    {
        begin(QStringLiteral("BEGIN"));
        return finish(work);
    }

private:
    template <typename Work>
    auto finish(Work &work) -> decltype(work())
    {
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                commit();
            } else {
                auto result = work();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
    void begin(const QString &statement);
    void commit();
    void rollback();
    void bringSchemaUpToDate();

    QString m_filePath;
    QString m_connectionName;
};
