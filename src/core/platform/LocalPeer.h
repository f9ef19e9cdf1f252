#pragma once

#include <QString>
#include <QtGlobal>

// Who is at the other end of a local socket (a Unix socket, or a named pipe on Windows).
namespace LocalPeer {

// This process's user as the system names it: the user id on Unix, the security identifier
// ("S-1-5-21-...") on Windows. Empty when it cannot be read.
QString currentUser();

// Whether the process at the other end of the connected local socket `descriptor` (either end:
// the listening program's or the one that connected) runs as the same user as this one. False
// when that cannot be told.
bool isSameUser(qintptr descriptor);

} // namespace LocalPeer
