/*
 * Tests a value that a coroutine computes on demand and that is then kept. Requests share one run,
 * later get() and peek() calls see the kept result, invalidate() drops it, and an exception
 * reaches the waiter without being stored. Most tests count the runs in a captured local. Waiters
 * are started without being awaited and write into local optionals, while the QTRY macros run the
 * event loop until the results are there.
 */
#include "core/utils/AsyncValue.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace std::chrono_literals;

class AsyncValueTest : public QObject {
    Q_OBJECT

    template<typename T>
    static T await(QCoro::Task<T> task)
    {
        // Runs an event loop until the task ends, so a plain test slot can use a coroutine's
        // result.
        return QCoro::waitFor(std::move(task));
    }

private Q_SLOTS:
    void computesOnceForConcurrentRequests()
    {
        int runs = 0;
        AsyncValue<int> value([&]() -> QCoro::Task<int> {
            ++runs;
            // Keeps the first run unfinished while the second request arrives. Without a
            // suspension here the value would be ready before second() starts, and nothing would
            // be shared.
            co_await QCoro::sleepFor(20ms);
            co_return 42;
        });
        std::optional<int> a, b;
        // The lambdas have names because a coroutine reaches its captures through the lambda
        // object, which must therefore live until the coroutine ends.
        auto first = [&]() -> QCoro::Task<> { a = co_await value.get(); };
        auto second = [&]() -> QCoro::Task<> { b = co_await value.get(); };
        first();
        second();
        QTRY_VERIFY(a && b);
        QCOMPARE(*a, 42);
        QCOMPARE(*b, 42);
        QCOMPARE(runs, 1);
        QCOMPARE(await(value.get()), 42);
        QCOMPARE(runs, 1);
    }

    // The kept value survives being handed out: every request gets it whole.
    void aKeptValueIsHandedOutAgain()
    {
        int runs = 0;
        AsyncValue<QString> value([&]() -> QCoro::Task<QString> {
            ++runs;
            co_return QStringLiteral("kept value");
        });
        // Reads several times because a get() that moved the value out would only show from the
        // second pass on.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(await(value.get()), QStringLiteral("kept value"));
        QCOMPARE(value.peek(), std::optional<QString>("kept value"));
        QCOMPARE(runs, 1);
    }

    // An optional value (a stored account) too: handing it out leaves the kept value intact.
    void readingKeepsTheValue()
    {
        AsyncValue<std::optional<QString>> value([]() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("vip@example.test");
        });
        QCOMPARE(await(value.get()), std::optional<QString>(QStringLiteral("vip@example.test")));
        QCOMPARE(await(value.get()), std::optional<QString>(QStringLiteral("vip@example.test")));
        // The outer optional tells whether a value is kept, the inner one is the kept value
        // itself.
        QCOMPARE(value.peek(), std::optional<std::optional<QString>>(QStringLiteral("vip@example.test")));
    }

    void invalidateRecomputes()
    {
        int runs = 0;
        // Returns the run's own number, so a 2 after invalidate() proves a second run.
        AsyncValue<int> value([&]() -> QCoro::Task<int> { co_return ++runs; });
        QCOMPARE(await(value.get()), 1);
        value.invalidate();
        QVERIFY(!value.peek());
        QCOMPARE(await(value.get()), 2);
    }

    // A waiter of a computation that is invalidated meanwhile gets the newer value, not the stale one.
    void invalidateWhileRunning()
    {
        int runs = 0;
        AsyncValue<int> value([&]() -> QCoro::Task<int> {
            // Fixes this run's number before the sleep. Returning the counter afterwards could let
            // the first run pass for the second if another had started meanwhile.
            const int mine = ++runs;
            co_await QCoro::sleepFor(30ms);
            co_return mine;
        });
        std::optional<int> got;
        auto waiter = [&]() -> QCoro::Task<> { got = co_await value.get(); };
        waiter();
        // 5 ms falls inside the first run's 30 ms sleep, so the invalidation meets a running
        // computation and the waiter must end up with 2.
        QTimer::singleShot(5, [&] { value.invalidate(); });
        QTRY_VERIFY(got.has_value());
        QCOMPARE(*got, 2);
    }

    void failureIsPassedOnAndNotKept()
    {
        int runs = 0;
        AsyncValue<int> value([&]() -> QCoro::Task<int> {
            if (++runs == 1)
                throw std::runtime_error("offline");
            co_return 7;
        });
        bool threw = false;
        std::optional<int> got;
        auto attempt = [&]() -> QCoro::Task<> {
            // The exception is caught inside the coroutine because the task returned by attempt()
            // is dropped, so the test slot itself would not see it.
            try {
                got = co_await value.get();
            } catch (const std::runtime_error &) {
                threw = true;
            }
        };
        attempt();
        QTRY_VERIFY(threw);
        QVERIFY(!got);
        attempt(); // the failure was not kept: the next request computes again
        QTRY_COMPARE(got, std::optional<int>(7));
    }
};

QTEST_GUILESS_MAIN(AsyncValueTest)
#include "AsyncValueTest.moc"
