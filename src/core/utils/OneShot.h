#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// A value that arrives once and is awaited by at most one coroutine. The waiting coroutine is
// resumed from the event loop, never from inside resolve(): the code that resolves (an event
// handler, a timer) finishes before the waiter runs, so the waiter may freely tear down whatever
// resolved it. Copies share the same value.
//
//   OneShot<int> reply;             // handed to whoever will answer
//   int value = co_await reply;     // in a QCoro::Task
//   reply.resolve(42);              // elsewhere; later resolves are ignored
template<typename T>
class OneShot {
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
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
        if (auto waiter = std::exchange(m_state->waiter, {})) {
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
            void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
            T await_resume() { return *state->value; }
        };
        return Awaiter{m_state};
    }

private:
    std::shared_ptr<State> m_state;
};
