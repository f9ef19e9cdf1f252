/*
 * Compares the user id the kernel reports for a socket's peer with this process's own.
 */
#include "core/platform/LocalPeer.h"

#ifndef Q_OS_WIN

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace LocalPeer {

QString currentUser()
{
    return QString::number(::getuid());
}

bool isSameUser(qintptr descriptor)
{
    if (descriptor < 0)
        return false;
#if defined(Q_OS_LINUX)
    // The kernel supplies these credentials; nothing the peer sends enters into them.
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
#else
    // getpeereid() is the BSD and macOS counterpart.
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(int(descriptor), &uid, &gid) != 0)
        return false;
    return uid == ::getuid();
#endif
}

} // namespace LocalPeer

#endif
