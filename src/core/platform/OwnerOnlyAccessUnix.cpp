/*
 * Sets and checks owner-only permission bits with chmod, stat and mkdir.
 */
#include "core/platform/OwnerOnlyAccess.h"

#ifndef Q_OS_WIN

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace OwnerOnlyAccess {

namespace {
mode_t modeOf(Kind kind)
{
    return kind == Kind::Folder ? 0700 : 0600;
}
} // namespace

bool restrict(const QString &path, Kind kind, QString *error)
{
    if (::chmod(QFile::encodeName(path).constData(), modeOf(kind)) == 0)
        return true;
    if (error)
        *error = QStringLiteral("cannot make %1 private: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    return false;
}

bool isRestricted(const QString &path, Kind kind)
{
    struct stat st {};
    // The mode must match exactly, set-id and sticky bits included: a folder at 0500 or 01700
    // fails.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 07777) == modeOf(kind);
}

bool createFolder(const QString &path)
{
    // The umask can only take bits away, so the folder is not made wider than 0700.
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0;
}

bool isOwnPrivateFolder(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // Looser than isRestricted(): 0500 passes here, while 0750 & 077 leaves 050 and fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace OwnerOnlyAccess

#endif
