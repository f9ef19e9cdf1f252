#pragma once

#include <QString>

// The few things the window needs from the operating system, with one side per platform.
namespace WindowPlatform {

// Prepares the process for a frameless window whose frame the program draws itself.
bool prepare(QString *error);

// Registers the program as the handler of `ciravo:` links for the current user (a desktop entry
// on Linux, the registry on Windows). Returns false with *error when that cannot be done.
bool registerUrlScheme(const QString &executable, QString *error);

} // namespace WindowPlatform
