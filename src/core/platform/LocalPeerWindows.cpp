#include "core/platform/LocalPeer.h"
#include "core/platform/WindowsUser.h"

#ifdef Q_OS_WIN

#include <windows.h>
#include <sddl.h>

namespace LocalPeer {

namespace {

// The security identifier of a process's user as text; empty when it cannot be read (a process
// of another user may refuse to be opened at all).
QString userOfProcess(HANDLE process)
{
    const QByteArray tokenUser = WindowsUser::tokenUserOf(process);
    if (tokenUser.isEmpty())
        return {};
    QString sid;
    LPWSTR text = nullptr;
    if (ConvertSidToStringSidW(WindowsUser::sidOf(tokenUser), &text)) {
        sid = QString::fromWCharArray(text);
        LocalFree(text);
    }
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
