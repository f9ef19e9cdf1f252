#include "core/platform/DisplayAwake.h"

#include <QtTest>

#include <windows.h>

// On Windows the display is held through the calling thread's execution state.
class DisplayAwakeWindowsTest : public QObject {
    Q_OBJECT

    static constexpr EXECUTION_STATE kHeld = ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED;

    // The thread's state, read by setting it to what it is (the call answers the state before).
    static EXECUTION_STATE stateNow()
    {
        const EXECUTION_STATE before = SetThreadExecutionState(ES_CONTINUOUS);
        SetThreadExecutionState(before);
        return before;
    }

private slots:
    void holdAndRelease()
    {
        SetThreadExecutionState(ES_CONTINUOUS); // nothing held to begin with, whatever the system started with
        auto awake = DisplayAwake::create(QStringLiteral("Ciravo"), QStringLiteral("Playing"));
        QCOMPARE(stateNow() & kHeld, EXECUTION_STATE(0));
        awake->hold();
        awake->hold();
        QVERIFY(awake->isHeld());
        QCOMPARE(stateNow() & kHeld, kHeld);
        awake->release();
        QVERIFY(!awake->isHeld());
        QCOMPARE(stateNow() & kHeld, EXECUTION_STATE(0));
    }

    void destroyedWhileHeld()
    {
        {
            auto awake = DisplayAwake::create(QStringLiteral("Ciravo"), QStringLiteral("Playing"));
            awake->hold();
            QCOMPARE(stateNow() & kHeld, kHeld);
        }
        QCOMPARE(stateNow() & kHeld, EXECUTION_STATE(0));
    }
};

QTEST_GUILESS_MAIN(DisplayAwakeWindowsTest)
#include "DisplayAwakeWindowsTest.moc"
