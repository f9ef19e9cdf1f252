#include "core/platform/OwnerOnlyAccess.h"

#ifndef Q_OS_WIN

#include <QFile>

#include <sys/stat.h>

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
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 07777) == modeOf(kind);
}

} // namespace OwnerOnlyAccess

#endif
