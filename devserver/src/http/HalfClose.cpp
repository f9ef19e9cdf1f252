/*
 * Shuts down the write side of a socket, using Winsock on Windows and POSIX sockets elsewhere.
 */
#include "http/HalfClose.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

void stopSending(qintptr socketDescriptor)
{
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(socketDescriptor), SD_SEND);
#else
    ::shutdown(int(socketDescriptor), SHUT_WR);
#endif
}
