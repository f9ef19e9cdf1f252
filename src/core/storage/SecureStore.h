#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// The platform's credential store (Secret Service on Linux, Credential Manager on Windows), one
// entry per key under one service name. Never falls back to a plain file by itself: callers decide.
class SecureStore {
public:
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

private:
    QString m_service;
};
