#pragma once

#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"

#include <QString>
#include <optional>

// Moves local paths written on another device into this device's documents folder: a path that
// contains "Ciravo/" becomes the documents folder joined with the part from there on, else one that
// contains "/Documents/" becomes the documents folder joined with the part after it. Addresses, host
// paths ("webdav:/...", "fshare:file:..."), paths on a back-end file server and native paths with
// backslashes stay as they are, and so does everything while the documents folder is unknown (empty),
// a path already inside the documents folder, and one whose moved part has a ".." segment (it would
// lead out of the documents folder).
namespace LocalPathRebase {

QString path(const QString &path, const QString &documentsDir);
// A file's path and cover.
MediaFile file(const MediaFile &file, const QString &documentsDir);
// The same, or nothing when nothing moves: a whole library is read through these, and most of its
// records stay as they are.
std::optional<MediaFile> movedFile(const MediaFile &file, const QString &documentsDir);
// A group's cover, or nothing when it does not move.
std::optional<MediaGroup> movedGroup(const MediaGroup &group, const QString &documentsDir);

} // namespace LocalPathRebase
