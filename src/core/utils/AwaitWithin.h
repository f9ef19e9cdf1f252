#pragma once

#include "core/utils/AsyncValue.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

// Waits for a task for at most `limit`. Answers none when the time runs out first; the task then
// goes on by itself and its result is dropped. A failure of the task within the limit is rethrown.
template<typename T>
QCoro::Task<std::optional<T>> awaitWithin(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        AsyncValueSignal signal;
    };
    auto state = std::make_shared<State>();
    auto run = [](QCoro::Task<T> task, std::shared_ptr<State> state) -> QCoro::Task<> {
        try {
            state->value = co_await std::move(task);
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        Q_EMIT state->signal.settled();
    };
    run(std::move(task), state); // runs on by itself when the limit is reached first

    if (!state->done) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer); // a coarse timer may end up to 5% early
        QObject::connect(&timer, &QTimer::timeout, &state->signal, &AsyncValueSignal::settled);
        timer.start(limit);
        co_await qCoro(&state->signal, &AsyncValueSignal::settled);
    }
    if (!state->done)
        co_return std::nullopt;
    if (state->error)
        std::rethrow_exception(state->error);
    co_return std::move(state->value);
}
