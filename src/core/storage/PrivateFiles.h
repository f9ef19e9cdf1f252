#pragma once

#include <QByteArray>
#include <QString>

// Files that may hold a secret (the preferences store, backups) and the folder that holds them:
// readable by their owner alone, and written so that a crash or a power cut never leaves half a file.
namespace PrivateFiles {

// Creates `path` (and its parents) when missing and makes it 0700. False when it cannot.
bool makePrivateDir(const QString &path, QString *error = nullptr);

// Writes `data` to `path` atomically as a 0600 file (an existing file of wider access is replaced
// by one of 0600), syncs it and its folder. False with `error` set when it cannot.
bool write(const QString &path, const QByteArray &data, QString *error = nullptr);

} // namespace PrivateFiles
