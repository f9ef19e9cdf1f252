/*
 * Reads the user entry of a process's access token into a byte array.
 */
#include "core/platform/WindowsUser.h"

#ifdef Q_OS_WIN

namespace WindowsUser {

QByteArray tokenUserOf(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    // This call passes no buffer and serves only to learn the size needed.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(qsizetype(size), Qt::Uninitialized);
    const bool ok = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    return ok ? buffer : QByteArray();
}

} // namespace WindowsUser

#endif
