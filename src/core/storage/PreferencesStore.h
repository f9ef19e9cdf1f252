#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QThreadPool;

// The key-value preferences store: strings, string lists, integers, reals and booleans under flat keys.
// Reads come from memory; every change is written to one JSON file (atomically, off the interface
// thread, coalesced) as an owner-only file, so callers never wait on the disk. A file that cannot be
// opened or read starts empty and is set aside as "<file>.corrupt.N" (the first free N), never
// overwritten: when it cannot be moved, nothing of the run is written over it. It holds settings,
// a few kilobytes: the library has a store of its own (core/library).
class PreferencesStore : public QObject {
    Q_OBJECT
public:
    explicit PreferencesStore(QString filePath, QObject *parent = nullptr);
    ~PreferencesStore() override;

    bool contains(const QString &key) const;
    QStringList keys() const;

    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    // The value under `key` whatever its type (undefined when there is none).
    QJsonValue value(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;

    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void setInt(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setBool(const QString &key, bool value);
    void remove(const QString &key);
    void removeIf(const std::function<bool(const QString &)> &predicate);

    // Changes stay in memory and the file is never written: for a program that only looks at the
    // store of a data dir another program of the same data dir writes.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // Blocks until every change made so far is on disk. For shutdown and tests only.
    void flush();
    // Re-reads the file (changes written by another process of the same data dir).
    void reload();

    QString filePath() const { return m_filePath; }

Q_SIGNALS:
    void changed(const QString &key);

private:
    void set(const QString &key, const QJsonValue &value);
    void scheduleWrite();
    void startWrite();
    void load();
    void setAside();
    static QString setAsideName(const QString &filePath);

    QString m_filePath;
    QJsonObject m_values;
    QThreadPool *m_writer;
    bool m_writeScheduled = false;
    bool m_writable = true; // false when an unreadable file could not be set aside
    bool m_readOnly = false;
};
