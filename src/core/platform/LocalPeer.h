#pragma once

#include <QtGlobal>

// Who is at the other end of a local socket.
namespace LocalPeer {

// Whether the process at the other end of the connected local socket `descriptor` runs as the
// same user as this one. On Windows the pipe itself admits this user only.
bool isSameUser(qintptr descriptor);

} // namespace LocalPeer
