/*
 * Wraps the Linux mount calls; on other systems enter() and mountScratch() just answer false.
 */
#include "support/PrivateMounts.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#endif

namespace PrivateMounts {

#ifdef Q_OS_LINUX
bool enter()
{
    // Marking all mounts private keeps later ones from spreading back to the rest of the system.
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool mountScratch(const QString &folder, bool readOnly, const QByteArray &options)
{
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", readOnly ? MS_RDONLY : 0,
                   options.constData())
        == 0;
}

// Detaches at once, even while files there are still open.
void unmount(const QString &folder)
{
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}
#else
bool enter()
{
    return false;
}

bool mountScratch(const QString &, bool, const QByteArray &)
{
    return false;
}

void unmount(const QString &) {}
#endif

} // namespace PrivateMounts
