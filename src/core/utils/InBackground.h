#pragma once

#include "core/utils/OneShot.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QMetaObject>
#include <QThreadPool>
#include <type_traits>

namespace InBackgroundDetail {
template<typename T>
QCoro::Task<T> awaitResult(OneShot<T> result)
{
    co_return co_await result;
}
} // namespace InBackgroundDetail

// Runs `work` on a thread of the global pool and answers its result on the interface thread, so
// that file reads and writes or long computations never hold up the window. `work` gets its data
// by value and touches no object of the interface thread. (Not itself a coroutine: this compiler
// destroys some lambdas twice when they are coroutine parameters. Callers name the lambda they pass.)
template<typename Work>
QCoro::Task<std::invoke_result_t<Work>> inBackground(Work work)
{
    using Result = std::invoke_result_t<Work>;
    OneShot<Result> done;
    QThreadPool::globalInstance()->start([done, work = std::move(work)]() mutable {
        Result result = work();
        // The one-shot value is only ever touched on the interface thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [done, result = std::move(result)]() mutable { done.resolve(std::move(result)); },
            Qt::QueuedConnection);
    });
    return InBackgroundDetail::awaitResult(done);
}
