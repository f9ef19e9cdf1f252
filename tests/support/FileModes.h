#pragma once

#include <QFile>
#include <QFileDevice>
#include <QString>

#ifndef Q_OS_WIN
#include <sys/stat.h>

// The permission bits of a file or folder (0600, 0755, ...); -1 when it does not exist.
inline int fileMode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}
#endif

// Unix permission bits (0644, ...) as Qt's permissions, to set them on any platform through
// QFile::setPermissions (on Windows only the owner's write bit takes effect: read-only or not).
inline QFileDevice::Permissions permissionsOfMode(int mode)
{
    QFileDevice::Permissions p;
    const auto bit = [mode](int b) { return (mode & b) != 0; };
    if (bit(0400)) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (bit(0200)) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (bit(0100)) p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (bit(0040)) p |= QFileDevice::ReadGroup;
    if (bit(0020)) p |= QFileDevice::WriteGroup;
    if (bit(0010)) p |= QFileDevice::ExeGroup;
    if (bit(0004)) p |= QFileDevice::ReadOther;
    if (bit(0002)) p |= QFileDevice::WriteOther;
    if (bit(0001)) p |= QFileDevice::ExeOther;
    return p;
}
