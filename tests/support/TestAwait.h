#pragma once

#include <QCoroTask>
#include <QDebug>
#include <exception>
#include <optional>

// Runs a task to its end in a test (spinning the event loop while waiting) and answers its result,
// or throws what it threw. (QCoro::waitFor alone never returns when the task throws.)
namespace TestAwait {

template <typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    QCoro::waitFor([](QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error) -> QCoro::Task<> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    }(std::move(task), result, error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<> task)
{
    std::exception_ptr error;
    QCoro::waitFor([](QCoro::Task<> task, std::exception_ptr &error) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    }(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}

// Runs a task that must throw E and answers the exception; none, after a warning that says what
// happened instead, when it succeeded or threw something else.
template <typename E, typename T>
std::optional<E> failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const E &e) {
        return e;
    } catch (const std::exception &e) {
        qWarning() << "unexpected exception:" << e.what();
        return std::nullopt;
    }
    qWarning() << "the operation did not fail";
    return std::nullopt;
}

} // namespace TestAwait
