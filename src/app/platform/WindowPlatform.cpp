/*
 * Prepares the application for its window and registers the program as the handler of ciravo:
 * links for the current user. On Windows that means registry values, elsewhere a desktop entry
 * plus a request to make it the default. Functions that fail return false and put the reason in
 * the error string, which must not be null.
 */
#include "app/platform/WindowPlatform.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace WindowPlatform {

// Needs the application object to exist. The desktop file name matches the ciravo.desktop entry
// written below, which lets a desktop tie the window to that entry.
bool prepare(QString *error)
{
    if (!QGuiApplication::instance()) {
        *error = QStringLiteral("no application object");
        return false;
    }
    // Both sides draw their own title bar through a frameless top-level window; nothing else is
    // needed from the system before the window exists.
    QGuiApplication::setDesktopFileName(QStringLiteral("ciravo"));
    return true;
}

#if defined(Q_OS_WIN)
bool registerUrlScheme(const QString &executable, QString *error)
{
    // The current user's branch can be written without administrator rights.
    QSettings classes(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\ciravo"), QSettings::NativeFormat);
    classes.setValue(QStringLiteral("Default"), QStringLiteral("URL:Ciravo"));
    classes.setValue(QStringLiteral("URL Protocol"), QString());
    // Both places are filled in one pass, so the inserted "%1" stays in the command, where the
    // Windows shell later puts the link.
    classes.setValue(QStringLiteral("shell/open/command/Default"),
                     QStringLiteral("\"%1\" \"%2\"").arg(QDir::toNativeSeparators(executable), QStringLiteral("%1")));
    // Writes the values out now, so that the status tested next covers them.
    classes.sync();
    if (classes.status() != QSettings::NoError) {
        *error = QStringLiteral("cannot write the registry");
        return false;
    }
    return true;
}
#else
bool registerUrlScheme(const QString &executable, QString *error)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        *error = QStringLiteral("no applications folder");
        return false;
    }
    QString quoted = executable;
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    // "%u" is no placeholder for arg(); it stays in the entry for the launcher to replace with the
    // link.
    const QByteArray content = QStringLiteral("[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Ciravo\n"
                               "Comment=Video library and player\n"
                               "Exec=\"%1\" %u\n"
                               "Terminal=false\n"
                               "Categories=AudioVideo;Video;Player;\n"
                               "MimeType=x-scheme-handler/ciravo;\n")
                                   .arg(quoted)
                                   .toUtf8();
    const QString path = dir + QStringLiteral("/ciravo.desktop");
    QFile existing(path);
    // An identical entry also skips the xdg-mime call below, so a default handler the user has
    // chosen since then is kept. A moved executable changes the content and registers again.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true; // already registered for this executable
    // Writes to a temporary file that replaces the entry only on commit, so a failure leaves the
    // old entry whole. Write errors also surface at the commit.
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly)) {
        *error = entry.errorString();
        return false;
    }
    entry.write(content);
    if (!entry.commit()) {
        *error = entry.errorString();
        return false;
    }
    // Make it the default handler; xdg-mime may be missing on minimal systems, which is fine.
    QProcess::startDetached(QStringLiteral("xdg-mime"),
                            {QStringLiteral("default"), QStringLiteral("ciravo.desktop"),
                             QStringLiteral("x-scheme-handler/ciravo")});
    // Success means that the entry was written; the outcome of xdg-mime is not looked at.
    return true;
}
#endif

} // namespace WindowPlatform
