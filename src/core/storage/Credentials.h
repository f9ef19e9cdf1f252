#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Credential records handed out by TokenStorage. An account's values, as the host table orders
// them, convert to and from these records.

// An Fshare or PikPak account.
struct EmailCredentials {
    QString email;
    QString password;
    bool operator==(const EmailCredentials &) const = default;

    QStringList values() const { return {email, password}; }
    static std::optional<EmailCredentials> fromValues(const std::optional<QStringList> &values)
    {
        if (!values || values->size() != 2)
            return std::nullopt;
        return EmailCredentials{values->at(0), values->at(1)};
    }
};

struct WebDavCredentials {
    QString password;
    QString serverUrl;
    QString username;
    bool operator==(const WebDavCredentials &) const = default;

    // In the order server address, user name, password.
    QStringList values() const { return {serverUrl, username, password}; }
    static std::optional<WebDavCredentials> fromValues(const std::optional<QStringList> &values)
    {
        if (!values || values->size() != 3)
            return std::nullopt;
        return WebDavCredentials{values->at(2), values->at(0), values->at(1)};
    }
};

struct FshareSession {
    QString sessionId;
    QString token;
    bool operator==(const FshareSession &) const = default;
};
