#pragma once

#include "core/library/LibraryRows.h"
#include "core/library/LibraryThread.h"

#include <QCoroTask>
#include <functional>

// The rows of a library store as the tests look at them: each read waits for every job the
// program's store thread was asked for so far, then reads through a connection of its own.
class StoredRows {
public:
    explicit StoredRows(LibraryThread *library)
        : m_library(library)
        , m_filePath(library->filePath())
    {
    }
    explicit StoredRows(QString filePath)
        : m_filePath(std::move(filePath))
    {
    }

    template <typename Work>
    auto read(Work work)
    {
        if (m_library)
            m_library->waitForIdle();
        LibraryDatabase db(m_filePath);
        return db.read([&] { return work(db); });
    }
    // Writes through a connection of its own (a fixture, or another process's change).
    void write(const std::function<void(LibraryDatabase &)> &work)
    {
        if (m_library)
            m_library->waitForIdle();
        LibraryDatabase db(m_filePath);
        db.write([&] { work(db); });
    }

    LibraryRows::Lists lists() { return read([](LibraryDatabase &db) { return LibraryRows::readLists(db); }); }
    QList<RecentEntry> recentEntries()
    {
        return read([](LibraryDatabase &db) { return LibraryRows::readRecentEntries(db); });
    }
    std::optional<QString> value(const QString &key)
    {
        return read([&](LibraryDatabase &db) { return LibraryRows::value(db, key); });
    }
    std::optional<double> position(const QString &fileName)
    {
        return read([&](LibraryDatabase &db) { return LibraryRows::position(db, fileName); });
    }
    std::optional<ReadingProgress> progress(const QString &fileName)
    {
        return read([&](LibraryDatabase &db) { return LibraryRows::progress(db, fileName); });
    }
    std::optional<QString> progressText(const QString &fileName)
    {
        return read([&](LibraryDatabase &db) -> std::optional<QString> {
            QSqlQuery query = db.prepare(QStringLiteral("SELECT json FROM reading_progress WHERE name = ?"));
            query.bindValue(0, fileName);
            db.run(query);
            return query.next() ? std::optional<QString>(query.value(0).toString()) : std::nullopt;
        });
    }
    void setPosition(const QString &fileName, double seconds)
    {
        write([&](LibraryDatabase &db) { LibraryRows::setPosition(db, fileName, seconds); });
    }
    void setProgressText(const QString &fileName, const QString &json)
    {
        write([&](LibraryDatabase &db) { LibraryRows::setProgressText(db, fileName, json); });
    }
    // Empties the store (the program's own marks stay).
    void clear()
    {
        write([](LibraryDatabase &db) { LibraryRows::clearAll(db); });
    }
    // The stored texts of a table's rows in order (readable or not), for what must stay as it came.
    QStringList texts(const QString &table)
    {
        return read([&](LibraryDatabase &db) {
            QSqlQuery query = db.prepare(QStringLiteral("SELECT json FROM %1 ORDER BY seq").arg(table));
            db.run(query);
            QStringList texts;
            while (query.next())
                texts.append(query.value(0).toString());
            return texts;
        });
    }

private:
    LibraryThread *m_library = nullptr;
    QString m_filePath;
};
