#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A value that arrives once and may be awaited by several coroutines. Waiting coroutines are
// resumed from the event loop, in the order they began waiting, never from inside resolve(): the
// code that resolves (an event handler, a timer) finishes before the waiters run, so a waiter may
// freely tear down whatever resolved it. Copies share the same value.
//
//   OneShot<int> reply;             // handed to whoever will answer
//   int value = co_await reply;     // in a QCoro::Task
//   reply.resolve(42);              // elsewhere; later resolves are ignored
template<typename T>
class OneShot {
    struct State {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    OneShot()
        : m_state(std::make_shared<State>())
    {
    }

    bool isResolved() const { return m_state->value.has_value(); }

    // Sets the value unless one is already set. Returns whether this call set it.
    bool resolve(T value)
    {
        if (m_state->value)
            return false;
        m_state->value = std::move(value);
        for (std::coroutine_handle<> waiter : std::exchange(m_state->waiters, {})) {
            // Keeps the state alive until the waiter has read it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [state = m_state, waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
        return true;
    }

    auto operator co_await() const
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->value.has_value(); }
            void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiters.push_back(handle); }
            T await_resume() { return *state->value; }
        };
        return Awaiter{m_state};
    }

private:
    std::shared_ptr<State> m_state;
};
