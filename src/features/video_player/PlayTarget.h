#pragma once

#include "core/models/MediaFile.h"

#include <QString>
#include <QStringList>

class VideoPlayerRegistry;

// `ciravo play FILE_OR_URL...`: file records for local paths, file: URLs and direct addresses.
namespace PlayTarget {

// The record the library would make for the path or address (id from the path, name from its last
// segment, size of a local file).
MediaFile mediaFileFor(const QString &target);

// The target as a program running in another folder reads it: a local path made absolute against
// this program's working folder; addresses and file: URLs as they are.
QString absoluteTarget(const QString &target);

// Registers a record for each target and makes them the playlist, the first one playing. Returns
// the first file's id (empty when there are no targets).
QString registerPlaylist(VideoPlayerRegistry &registry, const QStringList &targets);

} // namespace PlayTarget
