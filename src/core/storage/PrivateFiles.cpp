#include "core/storage/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyDir = kOwnerOnly | QFileDevice::ExeOwner;
} // namespace

bool makePrivateDir(const QString &path, QString *error)
{
    if (!QDir().mkpath(path)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    if (!QFile::setPermissions(path, kOwnerOnlyDir)) {
        if (error)
            *error = QStringLiteral("cannot make %1 private").arg(path);
        return false;
    }
    return true;
}

bool write(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile out(path);
    // The new content goes to a temporary file beside `path`; it is made owner-only before the
    // first byte is written, and the rename of commit() keeps that mode.
    const bool written = out.open(QIODevice::WriteOnly) && out.setPermissions(kOwnerOnly)
        && out.write(data) == data.size() && out.commit();
    if (!written) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        out.cancelWriting();
        return false;
    }
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder); // NTFS journals its folder entries itself
#endif
}

} // namespace PrivateFiles
