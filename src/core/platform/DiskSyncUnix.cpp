/*
 * Implements durable writes through fsync, for files and for folders.
 */
#include "core/platform/DiskSync.h"

#ifndef Q_OS_WIN

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace DiskSync {

bool file(QFileDevice &file)
{
    // Covers only what has already left the QFileDevice's own buffer.
    return ::fsync(file.handle()) == 0;
}

void folder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace DiskSync

#endif
