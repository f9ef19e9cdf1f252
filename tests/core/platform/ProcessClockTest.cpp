#include "core/platform/ProcessClock.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

namespace {
// Started while static data is set up, before main(): the process began no later than this.
QElapsedTimer &sinceStaticSetUp()
{
    static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    return clock;
}
const bool kStarted = (sinceStaticSetUp(), true);
} // namespace

// Start-up figures count from the moment the system started the process, on every system.
class ProcessClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSystemTellsWhenTheProcessStarted()
    {
#if defined(Q_OS_LINUX) || defined(Q_OS_WIN)
        QVERIFY(systemMillisecondsSinceProcessStart().has_value());
#endif
        const qint64 lower = sinceStaticSetUp().elapsed();
        const qint64 sinceStart = millisecondsSinceProcessStart();
        // No later than the static set-up (less the system clocks' tick), and not long before it:
        // a test process starts in well under a minute.
        QVERIFY2(sinceStart >= lower - 20, qPrintable(QStringLiteral("%1 ms < %2 ms").arg(sinceStart).arg(lower)));
        QVERIFY2(sinceStart < lower + 60000, qPrintable(QString::number(sinceStart)));
    }

    void itCountsMilliseconds()
    {
        const qint64 before = millisecondsSinceProcessStart();
        QElapsedTimer waited;
        waited.start();
        QThread::msleep(300);
        const qint64 passed = millisecondsSinceProcessStart() - before;
        QVERIFY2(passed >= 250 && passed <= waited.elapsed() + 50, qPrintable(QString::number(passed)));
    }
};

QTEST_GUILESS_MAIN(ProcessClockTest)
#include "ProcessClockTest.moc"
