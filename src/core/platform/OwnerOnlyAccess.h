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

// Creates the folder `path` (its parent must exist) reachable by its owner alone from the first
// moment, so that no one else can enter it before it is restricted. False when it cannot be made,
// an existing one included: whether that one will do, isOwnPrivateFolder tells.
bool createFolder(const QString &path);

// Whether `path` is a folder itself (not a link to one) that belongs to the user who runs the
// program and that no one else can enter.
bool isOwnPrivateFolder(const QString &path);

} // namespace OwnerOnlyAccess
