#pragma once

#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A backup of the library: one JSON object {"files": [...], "groups": [...]} whose elements are the
// records' JSON forms. Reading keeps every readable record and counts the others.
namespace LibraryBackup {

struct Contents {
    QList<MediaFile> files;
    QList<MediaGroup> groups;
    int skipped = 0; // records that could not be read
};

QByteArray toJson(const QList<MediaFile> &files, const QList<MediaGroup> &groups);
// None (and *error) when the text is not a JSON object or "files" or "groups" is there but not a list.
std::optional<Contents> parse(const QByteArray &json, QString *error);
// The largest backup read: far above any library's (a record takes a few hundred bytes).
constexpr qint64 kMaxBackupBytes = qint64(256) * 1024 * 1024;

// Reads a regular file (or a link to one) of at most kMaxBackupBytes; anything else is refused.
std::optional<Contents> readFile(const QString &path, QString *error);
// Writes a regular file, new or replaced (owner-only, atomically); refuses a link, a device, a pipe
// or a folder at `path`.
bool writeFile(const QString &path, const QByteArray &json, QString *error);

} // namespace LibraryBackup
