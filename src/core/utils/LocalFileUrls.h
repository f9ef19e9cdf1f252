#pragma once

#include <QString>

// Local files named by "file:" addresses, as the system's file dialogs hand them over.
namespace LocalFileUrls {

// The local path a "file:" address names, as this system writes it: escapes decoded, a share's
// host as "//host/...", and on Windows a drive letter without the slash before it ("C:/x.mkv").
// Any other text (a path already, another scheme) comes back unchanged.
QString localPathOf(const QString &urlOrPath);

} // namespace LocalFileUrls
