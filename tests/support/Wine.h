#pragma once

#include <QDir>
#include <QString>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// The Windows tests run under Wine on the build machine. Wine lacks a few things of Windows (it keeps
// no access lists of files of its own), and the tests hand paths to the build machine's own programs
// (rclone, openssl), which read them as that machine's paths.
namespace Wine {

inline bool isRunning()
{
#ifdef Q_OS_WIN
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

// `path` as the build machine sees it: Wine's drive Z: is its root, drive C: lies in the Wine prefix.
inline QString buildMachinePath(const QString &path)
{
    if (!isRunning())
        return path;
    const QString p = QDir::fromNativeSeparators(path);
    if (p.startsWith(QLatin1String("Z:"), Qt::CaseInsensitive))
        return p.mid(2);
    if (p.startsWith(QLatin1String("C:"), Qt::CaseInsensitive))
        return qEnvironmentVariable("WINEPREFIX") + QStringLiteral("/drive_c") + p.mid(2);
    return p;
}

} // namespace Wine

// Skips a test whose check needs the access lists of Windows' files, which Wine does not keep.
#define SKIP_UNDER_WINE_WITHOUT_ACCESS_LISTS()                                                              \
    do {                                                                                                     \
        if (Wine::isRunning())                                                                               \
            QSKIP("Wine keeps no access lists of files: it reports each file's Unix permission bits instead"); \
    } while (false)
