#pragma once

#include <QString>

// Makes a file or folder reachable by the user who runs the program alone: mode 0600 (files) or 0700
// (folders) on Unix; on Windows a protected access list that grants the current user, and no one
// else, full access, and that a folder hands down to everything later made inside it.
namespace OwnerOnlyAccess {

enum class Kind { File, Folder };

// False, with *error naming the cause, when the access cannot be set.
bool restrict(const QString &path, Kind kind, QString *error = nullptr);

// Whether `path` is reachable by its owner alone, as restrict() leaves it.
bool isRestricted(const QString &path, Kind kind);

} // namespace OwnerOnlyAccess
