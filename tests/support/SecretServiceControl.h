#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTest>

#include <csignal>
#include <memory>

// The private Secret Service of a test that runs in a keyring session (tests/support/run-with), put
// into the states a desktop's keyring goes through. Each call returns whether it worked.
namespace SecretServiceControl {

inline const QString kService = QStringLiteral("org.freedesktop.secrets");

// Locks the login collection, as a screen lock does: writes fail from then on.
inline bool lockLoginKeyring()
{
    return QProcess::execute(QStringLiteral("gdbus"),
                             {"call", "--session", "--dest", kService, "--object-path", "/org/freedesktop/secrets",
                              "--method", "org.freedesktop.Secret.Service.Lock",
                              "['/org/freedesktop/secrets/collection/login']"})
        == 0;
}

// Unlocks the login collection with the session's password ("pw"), starting the service if needed.
inline bool unlockLoginKeyring()
{
    const char *script = R"(
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
session = bus.call_sync('org.freedesktop.secrets', '/org/freedesktop/secrets', 'org.freedesktop.Secret.Service',
    'OpenSession', GLib.Variant('(sv)', ('plain', GLib.Variant('s', ''))), None, 0, -1, None).unpack()[1]
bus.call_sync('org.freedesktop.secrets', '/org/freedesktop/secrets',
    'org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface', 'UnlockWithMasterPassword',
    GLib.Variant('(o(oayays))', ('/org/freedesktop/secrets/collection/login', (session, b'', b'pw', 'text/plain'))),
    None, 0, -1, None)
)";
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), {"-c", QString::fromUtf8(script)}) == 0;
}

// Waits (at most 5 s) until the service's bus name is held, or free; false on time-out or when
// `holder` ends meanwhile.
inline bool waitForName(bool held, const QProcess *holder = nullptr)
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QElapsedTimer waited;
    waited.start();
    while (bus->isServiceRegistered(kService).value() != held) {
        if (waited.elapsed() > 5000 || (holder && holder->state() == QProcess::NotRunning))
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Ends the service, as when it crashes or its session ends. The next call starts a new one, whose
// login collection is locked and which cannot ask for the password (no display for its prompt).
inline bool stopService()
{
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(kService);
    if (!pid.isValid() || pid.value() == 0 || ::kill(pid_t(pid.value()), SIGTERM) != 0)
        return false;
    return waitForName(false);
}

// Ends the service and lets a program that is no Secret Service hold its bus name, as when the
// keyring has crashed and something else took the name: every call of the secure store fails at
// once. The holder runs until it is ended; then the next call starts a real service again (locked,
// see stopService). None when that could not be arranged.
inline std::unique_ptr<QProcess> breakService()
{
    if (!stopService())
        return nullptr;
    auto holder = std::make_unique<QProcess>();
    holder->start(QStringLiteral("/usr/bin/python3"), {"-c", QStringLiteral(R"(
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
Gio.bus_own_name_on_connection(bus, 'org.freedesktop.secrets', Gio.BusNameOwnerFlags.NONE, None, None)
GLib.MainLoop().run()
)")});
    if (!waitForName(true, holder.get()))
        return nullptr;
    return holder;
}

// Stops the service's process where it is (SIGSTOP), as a daemon that hangs: calls reach it and are
// never answered. Answers its process id for resumeService, or 0 when it could not.
inline pid_t pauseService()
{
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(kService);
    if (!pid.isValid() || pid.value() == 0 || ::kill(pid_t(pid.value()), SIGSTOP) != 0)
        return 0;
    return pid_t(pid.value());
}

inline bool resumeService(pid_t pid)
{
    return pid != 0 && ::kill(pid, SIGCONT) == 0;
}

// A prompter that nobody answers, as at a fresh login whose unlock prompt stays unanswered: a
// process holds the keyring's prompter name and is stopped, so the keyring waits for it. Ended by
// killing it (QProcess::kill). None when that could not be arranged.
inline std::unique_ptr<QProcess> silentPrompter()
{
    const QString name = QStringLiteral("org.gnome.keyring.SystemPrompter");
    auto holder = std::make_unique<QProcess>();
    holder->start(QStringLiteral("/usr/bin/python3"), {"-c", QStringLiteral(R"(
import sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
Gio.bus_own_name_on_connection(bus, sys.argv[1], Gio.BusNameOwnerFlags.NONE, None, None)
GLib.MainLoop().run()
)"), name});
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QElapsedTimer waited;
    waited.start();
    while (!bus->isServiceRegistered(name).value()) {
        if (waited.elapsed() > 5000 || holder->state() == QProcess::NotRunning)
            return nullptr;
        QTest::qWait(20);
    }
    if (::kill(pid_t(holder->processId()), SIGSTOP) != 0)
        return nullptr;
    return holder;
}

// Ends the holder of breakService and waits until the name is free.
inline bool endBrokenService(std::unique_ptr<QProcess> holder)
{
    if (!holder)
        return false;
    holder->terminate();
    if (!holder->waitForFinished(5000))
        return false;
    return waitForName(false);
}

} // namespace SecretServiceControl
