#include "core/platform/DiskSync.h"

#ifdef Q_OS_WIN

#include <QFileDevice>

#include <io.h>

namespace DiskSync {

bool file(QFileDevice &file)
{
    return ::_commit(file.handle()) == 0;
}

void folder(const QString &)
{
    // NTFS journals its folder entries itself.
}

} // namespace DiskSync

#endif
