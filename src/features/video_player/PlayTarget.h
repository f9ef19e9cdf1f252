#pragma once

#include "core/models/MediaFile.h"

#include <QString>

class QQmlEngine;

// `ciravo play FILE_OR_URL`: a file record for a local path, a file: URL or a direct address, and
// the start of the window on the player page for it.
namespace PlayTarget {

// The record the library would make for the path or address (id from the path, name from its last
// segment, size of a local file).
MediaFile mediaFileFor(const QString &target);

// Registers the file with the player registry and opens the player route on it. False when the
// router of the engine cannot be found.
bool open(QQmlEngine &engine, const QString &target);

} // namespace PlayTarget
