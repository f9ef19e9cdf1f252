/*
 * Builds and checks three-part tokens of the form header.payload.signature, each part in
 * base64url. Signing and checking compute the same HMAC over the first two parts, so both sides
 * need the same key.
 */
#include "core/Jwt.h"

#include "core/Crypto.h"

#include <QJsonDocument>

namespace Jwt {

QString sign(const QJsonObject &claims, const QByteArray &key)
{
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    // The signature covers the encoded text including the dot, not the raw JSON.
    const QByteArray signingInput =
        Crypto::base64UrlEncode(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.'
        + Crypto::base64UrlEncode(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(signingInput + '.'
                               + Crypto::base64UrlEncode(Crypto::hmacSha256(key, signingInput)));
}

Check verify(const QString &token, const QByteArray &key, QJsonObject *claims)
{
    const QByteArray text = token.toLatin1();
    const QList<QByteArray> parts = text.split('.');
    // The limit is 16384 characters, and an oversized token is refused before decoding starts.
    if (parts.size() != 3 || token.size() > 16 * 1024)
        return Check::Malformed;
    QByteArray headerBytes, payloadBytes, signature;
    if (!Crypto::base64UrlDecode(parts[0], &headerBytes) || !Crypto::base64UrlDecode(parts[1], &payloadBytes)
        || !Crypto::base64UrlDecode(parts[2], &signature))
        return Check::Malformed;
    const QJsonDocument header = QJsonDocument::fromJson(headerBytes);
    const QJsonDocument payload = QJsonDocument::fromJson(payloadBytes);
    if (!header.isObject() || !payload.isObject())
        return Check::Malformed;
    // Only the algorithm that sign() writes is accepted, so a header naming "none" fails here.
    if (header.object().value(QStringLiteral("alg")).toString() != QLatin1String("HS256"))
        return Check::BadSignature;
    // Computed over the parts as received, since encoding the parsed JSON again could give
    // different bytes.
    const QByteArray expected = Crypto::hmacSha256(key, parts[0] + '.' + parts[1]);
    if (!Crypto::constantTimeEquals(expected, signature))
        return Check::BadSignature;
    *claims = payload.object();
    return Check::Valid;
}

} // namespace Jwt
