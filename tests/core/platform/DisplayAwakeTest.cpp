#include "core/platform/DisplayAwake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QtTest>

// The desktop's screen-saver service as the session bus offers it: hands out a cookie per hold
// and records what it was asked.
class ScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    QSet<uint> holds;

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        const uint cookie = m_next++;
        calls.append(QStringLiteral("Inhibit %1 / %2 -> %3").arg(application, reason).arg(cookie));
        holds.insert(cookie);
        return cookie;
    }
    void UnInhibit(uint cookie)
    {
        calls.append(QStringLiteral("UnInhibit %1").arg(cookie));
        holds.remove(cookie);
    }

private:
    uint m_next = 41;
};

class DisplayAwakeTest : public QObject {
    Q_OBJECT

    ScreenSaverService m_service;
    std::unique_ptr<QDBusConnection> m_desktop;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus");
        // The service lives on a connection of its own, as the desktop's would.
        m_desktop = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop")));
        QVERIFY(m_desktop->isConnected());
        QVERIFY(m_desktop->registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_service, QDBusConnection::ExportAllSlots));
        QVERIFY(m_desktop->registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }

    void init()
    {
        m_service.calls.clear();
        m_service.holds.clear();
    }

    // A hold asks once; the release ends exactly that hold; holding and releasing twice changes nothing.
    void holdAndRelease()
    {
        auto awake = DisplayAwake::create(QStringLiteral("Ciravo"), QStringLiteral("Playing a video"));
        awake->hold();
        awake->hold();
        QVERIFY(awake->isHeld());
        QTRY_COMPARE(m_service.holds.size(), 1);
        QCOMPARE(m_service.calls.constFirst(), QStringLiteral("Inhibit Ciravo / Playing a video -> 41"));
        awake->release();
        awake->release();
        QVERIFY(!awake->isHeld());
        QTRY_VERIFY(m_service.holds.isEmpty());
        QCOMPARE(m_service.calls.size(), 2);
        QCOMPARE(m_service.calls.constLast(), QStringLiteral("UnInhibit 41"));
    }

    // Released before the desktop answered: the hold ends as soon as its cookie arrives.
    void releaseBeforeTheAnswer()
    {
        auto awake = DisplayAwake::create(QStringLiteral("Ciravo"), QStringLiteral("Playing a video"));
        awake->hold();
        awake->release();
        QTRY_COMPARE(m_service.calls.size(), 2);
        QVERIFY(m_service.holds.isEmpty());
    }

    // Going away ends the hold.
    void destroyedWhileHeld()
    {
        {
            auto awake = DisplayAwake::create(QStringLiteral("Ciravo"), QStringLiteral("Playing a video"));
            awake->hold();
            QTRY_COMPARE(m_service.holds.size(), 1);
        }
        QTRY_VERIFY(m_service.holds.isEmpty());
    }
};

QTEST_MAIN(DisplayAwakeTest)
#include "DisplayAwakeTest.moc"
