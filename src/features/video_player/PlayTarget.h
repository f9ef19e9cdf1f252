#pragma once

#include "core/models/MediaFile.h"

#include <QString>

// `ciravo play FILE_OR_URL`: a file record for a local path, a file: URL or a direct address.
namespace PlayTarget {

// The record the library would make for the path or address (id from the path, name from its last
// segment, size of a local file).
MediaFile mediaFileFor(const QString &target);

} // namespace PlayTarget
