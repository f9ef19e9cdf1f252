#pragma once

#include <QString>

// Where the program writes. Everything lives under one data dir (`--data-dir DIR` or CIRAVO_DATA_DIR,
// else the platform's application data folder) so that tests and parallel profiles never share state.
class AppPaths {
public:
    explicit AppPaths(QString dataDir = QString(), QString documentsDir = QString());

    QString dataDir() const { return m_dataDir; }
    // The user's documents folder (CIRAVO_DOCUMENTS_DIR stands in for it).
    QString documentsDir() const { return m_documentsDir; }
    QString preferencesFile() const;
    // The library's own store (SQLite).
    QString libraryFile() const;
    // Name under which this data dir's secrets are kept in the secure store; distinct per data dir.
    QString secureStoreService() const;
    // Local socket name of the running program of this data dir (one program per data dir): a
    // digest of the data dir, in a short folder of this user's alone on Unix, with the user's
    // identifier on Windows. Short whatever the data dir's path.
    QString instanceSocketName() const;

    // Resolves the data dir from an explicit value, then CIRAVO_DATA_DIR, then the platform default.
    static QString resolveDataDir(const QString &explicitDir);
    static QString resolveDocumentsDir(const QString &dataDir);

private:
    QString m_dataDir;
    QString m_documentsDir;
};
