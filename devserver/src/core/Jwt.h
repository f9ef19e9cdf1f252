#pragma once

#include <QJsonObject>
#include <QString>

// Compact JWTs signed with HMAC-SHA256.
namespace Jwt {

QString sign(const QJsonObject &claims, const QByteArray &key);

enum class Check { Valid, Malformed, BadSignature };
// Checks the form, the algorithm and the signature (not the times); fills *claims when Valid.
Check verify(const QString &token, const QByteArray &key, QJsonObject *claims);

} // namespace Jwt
