#include "core/platform/LocalPeer.h"

#ifdef Q_OS_WIN

#include <QByteArray>

#include <windows.h>
#include <sddl.h>

namespace LocalPeer {

namespace {

// The security identifier of a process's user as text; empty when it cannot be read (a process
// of another user may refuse to be opened at all).
QString userOfProcess(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    QString sid;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(qsizetype(size), Qt::Uninitialized);
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const auto *user = reinterpret_cast<const TOKEN_USER *>(buffer.constData());
        LPWSTR text = nullptr;
        if (ConvertSidToStringSidW(user->User.Sid, &text)) {
            sid = QString::fromWCharArray(text);
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return sid;
}

} // namespace

QString currentUser()
{
    return userOfProcess(GetCurrentProcess());
}

bool isSameUser(qintptr descriptor)
{
    const HANDLE pipe = reinterpret_cast<HANDLE>(descriptor);
    if (pipe == nullptr || pipe == INVALID_HANDLE_VALUE)
        return false;
    DWORD flags = 0;
    if (!GetNamedPipeInfo(pipe, &flags, nullptr, nullptr, nullptr))
        return false;
    ULONG peer = 0;
    const BOOL known = (flags & PIPE_SERVER_END) ? GetNamedPipeClientProcessId(pipe, &peer)
                                                 : GetNamedPipeServerProcessId(pipe, &peer);
    if (!known)
        return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, peer);
    if (process == nullptr)
        return false;
    const QString peerUser = userOfProcess(process);
    CloseHandle(process);
    return !peerUser.isEmpty() && peerUser == currentUser();
}

} // namespace LocalPeer

#endif
