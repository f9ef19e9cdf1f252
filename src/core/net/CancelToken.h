#pragma once

#include <QObject>
#include <QString>
#include <memory>

class CancelTokenSignal : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void cancelled(const QString &reason);
};

// Lets the one who started a transfer stop it. Copies share one state: hand a copy to the transfer,
// keep one to cancel with. Cancelling twice keeps the first reason.
class CancelToken {
public:
    CancelToken()
        : m_state(std::make_shared<State>())
    {
    }

    void cancel(const QString &reason = QStringLiteral("cancelled"))
    {
        if (m_state->cancelled)
            return;
        m_state->cancelled = true;
        m_state->reason = reason;
        Q_EMIT m_state->signal.cancelled(reason);
    }
    bool isCancelled() const { return m_state->cancelled; }
    QString reason() const { return m_state->reason; }
    // Emits cancelled(reason) once, when cancel() is first called.
    const CancelTokenSignal *notifier() const { return &m_state->signal; }

private:
    struct State {
        bool cancelled = false;
        QString reason;
        CancelTokenSignal signal;
    };
    std::shared_ptr<State> m_state;
};
