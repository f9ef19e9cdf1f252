#pragma once

#include "core/storage/PreferencesFile.h"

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
// overwritten: when it cannot be moved, nothing of the run is written over it. Long string lists
// of the file stay as their text until they are read (see PreferencesFile), so opening a large
// library costs little; `stringListReader` reads one on another thread.
class PreferencesStore : public QObject {
    Q_OBJECT
public:
    explicit PreferencesStore(QString filePath, QObject *parent = nullptr);
    ~PreferencesStore() override;

    // Starts reading the file at `filePath` on a thread of its own, at the start of the program,
    // while the window system and the screens get ready. The first store opened on that file takes
    // what was read (waiting for the rest if need be) instead of reading the file itself.
    static void readAhead(const QString &filePath);
    // Waits for a read ahead that no store took (a start that ends early, such as one handing its
    // link to the running window), so that the reading thread is done before the program ends.
    static void settleReadAhead();

    bool contains(const QString &key) const;
    QStringList keys() const;

    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    // The string list under `key`, handed to a sink as UTF-8 texts one at a time when the answer is
    // called, on any thread: taking it here costs nothing even for a long list, and reading it never
    // holds the whole list decoded. It reads the value as it was when taken, and answers false when
    // that is not a list of strings.
    using Utf8ListReader = std::function<bool(PreferencesFile::Utf8ListSink &)>;
    Utf8ListReader utf8StringListReader(const QString &key) const;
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
    QJsonObject m_values; // a list kept as text holds an empty list here
    QHash<QString, PreferencesFile::ListText> m_lists;
    QThreadPool *m_writer;
    bool m_writeScheduled = false;
    bool m_writable = true; // false when an unreadable file could not be set aside
    bool m_readOnly = false;
};
