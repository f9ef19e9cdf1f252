/*
 * Tells whether the process at the other end of a local socket runs under the same user as this
 * one, by asking the system for the peer's user id on Unix.
 */
#include "app/platform/LocalPeer.h"

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <unistd.h>
#elif defined(Q_OS_UNIX)
#include <sys/types.h>
#include <unistd.h>
#endif

namespace LocalPeer {

bool isSameUser(qintptr descriptor)
{
#if defined(Q_OS_LINUX)
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    // A negative descriptor or a failed query counts as another user.
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    if (descriptor < 0 || ::getpeereid(int(descriptor), &uid, &gid) != 0)
        return false;
    return uid == ::getuid();
#else
    Q_UNUSED(descriptor);
    return true; // QLocalServer::UserAccessOption: the pipe admits this user alone
#endif
}

} // namespace LocalPeer
