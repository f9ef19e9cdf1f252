#pragma once

#include <QString>

// Credential records handed out by TokenStorage.

// An Fshare or PikPak account.
struct EmailCredentials {
    QString email;
    QString password;
    bool operator==(const EmailCredentials &) const = default;
};

struct WebDavCredentials {
    QString password;
    QString serverUrl;
    QString username;
    bool operator==(const WebDavCredentials &) const = default;
};

struct FshareSession {
    QString sessionId;
    QString token;
    bool operator==(const FshareSession &) const = default;
};
