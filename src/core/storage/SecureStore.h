#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

// The platform's credential store (Secret Service on Linux, Credential Manager on Windows), one
// entry per key under one service name. Never falls back to a plain file by itself: callers decide.
//
// Every call has a time-out: a keyring that waits for a password nobody types (locked at a fresh
// login, its prompt unanswered) or a keyring daemon that stops answering mid-call fails the call
// after kAnswerTimeout instead of holding its caller for ever. From then on calls fail at once,
// without waiting again, until the call that timed out ends (the keyring was unlocked or its daemon
// answers again). Said once in the log each time the store stops answering.
class SecureStore {
public:
    static constexpr std::chrono::milliseconds kAnswerTimeout{4000};

    struct Read {
        std::optional<QString> value; // none when the entry does not exist or could not be read
        QString error; // empty unless the store failed
        bool failed() const { return !error.isEmpty(); }
    };
    // Empty on success, else the store's description of the failure.
    using Status = QString;

    explicit SecureStore(QString service);

    const QString &service() const { return m_service; }

    QCoro::Task<Read> read(QString key) const;
    QCoro::Task<Status> write(QString key, QString value) const;
    // Deleting an entry that does not exist succeeds.
    QCoro::Task<Status> remove(QString key) const;

    // Whether the store answers: false from a call that timed out until that call ends.
    static bool isAnswering();

private:
    QString m_service;
};
