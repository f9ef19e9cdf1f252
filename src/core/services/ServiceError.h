#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A failure of a service operation that carries a finished sentence for the user (for example
// "Không thể tạo login code: 403").
class ServiceError : public std::exception {
public:
    explicit ServiceError(QString message)
        : m_message(std::move(message))
        , m_what(m_message.toUtf8())
    {
    }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
