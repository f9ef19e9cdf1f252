#pragma once

#include "core/models/MediaGroup.h"
#include "core/models/PostMeta.h"
#include "core/services/ResolverResult.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The rules of the home screen's intake that need no service: how a typed text is told apart, how
// a direct address and a link of the program's scheme are read, and how loose episode files become
// series. Pure functions, so the screen's operations and the tests share them.
namespace IntakeRules {

enum class InputKind { address, code };

// "http://" and "https://" in exactly this letter case mark an address; anything else is a code.
InputKind classify(const QString &text);

// A pasted address read as a browser reads it: raw spaces, other characters that should have been
// percent-encoded and a "%" that starts no escape are taken as they were meant, and the address
// comes back in its fully encoded form (what is stored and requested). None when it is no address
// with a host.
std::optional<QString> normalizedAddress(const QString &text);

// The file name a direct address is added under: its last path segment; when that is no video, the
// last piece of its "path" parameter when not empty; "video.mp4" when neither gives a name.
QString directAddressName(const QString &address);
// The extension of a name (text after its last "."), lower-cased; empty without a ".".
QString extensionOf(const QString &name);

// The code a link of the program's scheme carries: its host, else its path without "/". None for a
// link of another scheme or without a code.
std::optional<QString> deepLinkCode(const QString &link);

// The title a post is offered under: its title when not empty, else the last non-empty piece of
// its link path.
QString postTitle(const PostMeta &meta);

// A copy of the result whose every file and group carries the code; the result itself without one.
ResolverResult annotateWithCode(const ResolverResult &result, const std::optional<QString> &sourceCode);

// A film record of a file: id from the path, category movie, added now.
MediaFile fileRecord(const QString &name, const QString &path, qint64 size, FileFormat format,
                     const QDateTime &addedAt);

// Files split into films (no episode number in the name) and one series per show name (compared
// in lower case, in the order of first appearance); each series' folder path is `pathPrefix`
// followed by the show name (or the first file's name when the show name is empty).
struct SortedFiles {
    QList<MediaFile> films;
    QList<MediaGroup> series;
};
SortedFiles sortIntoFilmsAndSeries(const QList<MediaFile> &files, const QString &pathPrefix, const QDateTime &addedAt);

// Files made unique by id: an id keeps the position of its first occurrence and the record of its last.
QList<MediaFile> uniqueById(const QList<MediaFile> &files);

} // namespace IntakeRules
