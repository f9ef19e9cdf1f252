#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

// The failures of every request made through ApiClient. Thrown by value, caught by type.

class ApiException : public std::exception {
public:
    ApiException(std::optional<int> statusCode, QString message);
    // A failure the HTTP client described (no connection, a time-out, a status outside 2xx): its
    // message is the client's own wording for developers, not a sentence for the user.
    static ApiException transportFailure(std::optional<int> statusCode, QString message);

    std::optional<int> statusCode() const { return m_statusCode; }
    bool isTransportFailure() const { return m_transport; }
    QString message() const { return m_message; }
    // "ApiException(<status or null>): <message>"
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    std::optional<int> m_statusCode;
    QString m_message;
    QByteArray m_what;
    bool m_transport = false;
};

// Nothing matched (status 404, or a metadata answer without a title or id).
class NotFoundException : public std::exception {
public:
    QString toString() const;
    const char *what() const noexcept override;
};

// The back end refused the session, after the refresh and anonymous retries.
class UnauthorizedException : public std::exception {
public:
    QString toString() const;
    const char *what() const noexcept override;
};

// The text a screen shows for a failure: an ApiException's message (a finished sentence from the
// host clients, or the back end's reason), else the exception's own text.
QString exceptionText(const std::exception &error);
