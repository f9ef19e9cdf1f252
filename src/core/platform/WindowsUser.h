#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <QByteArray>

#include <windows.h>

// The user a Windows process runs as, for the pieces that grant or check access by user.
namespace WindowsUser {

// The TOKEN_USER structure of `process`'s access token, which holds the user's security identifier;
// empty when it cannot be read (a process of another user may refuse to be opened at all).
QByteArray tokenUserOf(HANDLE process);

// The security identifier inside a non-empty tokenUserOf() answer.
inline PSID sidOf(const QByteArray &tokenUser)
{
    return reinterpret_cast<const TOKEN_USER *>(tokenUser.constData())->User.Sid;
}

} // namespace WindowsUser

#endif
