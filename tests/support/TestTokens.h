#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Helpers for tests of the session code.
namespace TestTokens {

// A token in the JSON Web Token form with the given claims and a meaningless signature.
inline QString jwt(const QJsonObject &claims)
{
    const auto part = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(part(R"({"alg":"none","typ":"JWT"})") + '.'
                               + part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.'
                               + part("test-signature"));
}

// Tokens that expire in an hour / expired an hour ago, each unique through `tag`.
inline QString validJwt(const QString &tag)
{
    return jwt({{QStringLiteral("sub"), tag}, {QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() + 3600}});
}
inline QString expiredJwt(const QString &tag)
{
    return jwt({{QStringLiteral("sub"), tag}, {QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() - 3600}});
}

} // namespace TestTokens

#include "core/storage/Credentials.h"

#include <QTest>
#include <optional>

// Readable values in failed comparisons (found by argument-dependent lookup).
inline char *toString(const EmailCredentials &c)
{
    return QTest::toString(QStringLiteral("(%1, <password of %2 chars>)").arg(c.email).arg(c.password.size()));
}
inline char *toString(const WebDavCredentials &c)
{
    return QTest::toString(QStringLiteral("(%1, %2, <password of %3 chars>)").arg(c.serverUrl, c.username).arg(c.password.size()));
}
inline char *toString(const FshareSession &s)
{
    return QTest::toString(QStringLiteral("(%1, <token of %2 chars>)").arg(s.sessionId).arg(s.token.size()));
}
template<typename T>
char *toString(const std::optional<T> &value)
{
    using QTest::toString;
    return value ? toString(*value) : qstrdup("none");
}
