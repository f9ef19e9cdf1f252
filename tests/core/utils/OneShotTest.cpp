#include "core/utils/OneShot.h"

#include <QCoroTask>
#include <QTest>

class OneShotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every waiter gets the value, in the order they began waiting, and only once resolve() has
    // returned to the event loop.
    void resumesEveryWaiterFromTheEventLoop()
    {
        OneShot<int> shot;
        QStringList order;
        auto wait = [&](QString name) -> QCoro::Task<> {
            const int value = co_await shot;
            order.append(name + QLatin1Char('=') + QString::number(value));
        };
        wait(QStringLiteral("a"));
        wait(QStringLiteral("b"));
        QVERIFY(order.isEmpty());
        QVERIFY(shot.resolve(7));
        QVERIFY(order.isEmpty()); // not from inside resolve()
        QTRY_COMPARE(order, (QStringList{QStringLiteral("a=7"), QStringLiteral("b=7")}));
    }

    // A second resolve is ignored; a waiter that comes later gets the first value at once.
    void keepsTheFirstValue()
    {
        OneShot<int> shot;
        const OneShot<int> copy = shot;
        QVERIFY(shot.resolve(1));
        QVERIFY(copy.isResolved());
        QVERIFY(!shot.resolve(2));
        std::optional<int> got;
        auto wait = [&]() -> QCoro::Task<> { got = co_await copy; };
        wait();
        QCOMPARE(got, std::optional<int>(1)); // already there: no suspension
    }
};

QTEST_GUILESS_MAIN(OneShotTest)
#include "OneShotTest.moc"
