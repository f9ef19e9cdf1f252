#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// Reads the payload of a JSON Web Token without checking its signature (the back end does that).
namespace JwtHelper {

// The payload object; none when the token is not three dot-separated parts, the middle part is not
// base64url, or it does not decode to a JSON object.
std::optional<QJsonObject> payload(const QString &token);

// True when the payload cannot be read, when "exp" is present but not an integer, or when the time
// is past "exp" (seconds since the epoch). A payload without "exp" never expires.
bool isExpired(const QString &token, const QDateTime &now = QDateTime::currentDateTimeUtc());

// The user id: "user_id", else "sub", when it is a string.
std::optional<QString> uid(const QString &token);

} // namespace JwtHelper
