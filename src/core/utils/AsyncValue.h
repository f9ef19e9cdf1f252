#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <exception>
#include <functional>
#include <optional>

class AsyncValueSignal : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void settled();
};

// A value computed once on first request and kept until invalidated (the container's
// "computed once and invalidatable" entries). Concurrent requests share one computation; a
// computation overtaken by invalidate() is discarded and started again for the waiters.
template<typename T>
class AsyncValue {
public:
    using Compute = std::function<QCoro::Task<T>()>;

    explicit AsyncValue(Compute compute)
        : m_compute(std::move(compute))
    {
    }

    QCoro::Task<T> get()
    {
        for (;;) {
            if (!m_value && !m_running)
                start();
            if (m_value) {
                // Handed out as a copy of a local: this compiler moves from whatever `co_return`
                // names, which would empty the kept value.
                T kept = *m_value;
                co_return kept;
            }
            if (m_error) {
                auto error = m_error;
                m_error = nullptr;
                std::rethrow_exception(error);
            }
            co_await qCoro(&m_signal, &AsyncValueSignal::settled);
            if (m_error && !m_value) {
                auto error = m_error;
                std::rethrow_exception(error);
            }
        }
    }

    const std::optional<T> &peek() const { return m_value; }

    void invalidate()
    {
        const bool wasRunning = m_running;
        ++m_generation;
        m_value.reset();
        m_error = nullptr;
        m_running = false;
        if (wasRunning)
            Q_EMIT m_signal.settled(); // waiters of the discarded computation start a new one
    }

    AsyncValueSignal *signal() { return &m_signal; }

private:
    void start()
    {
        m_running = true;
        m_error = nullptr;
        run(m_generation);
    }

    QCoro::Task<> run(quint64 generation)
    {
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result = co_await m_compute();
        } catch (...) {
            error = std::current_exception();
        }
        if (generation != m_generation)
            co_return; // invalidated meanwhile; a newer computation answers the waiters
        m_running = false;
        m_value = std::move(result);
        m_error = error;
        Q_EMIT m_signal.settled();
    }

    Compute m_compute;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    bool m_running = false;
    quint64 m_generation = 0;
    AsyncValueSignal m_signal;
};
