/*
 * Reads claims from a token's middle part. Both isExpired() and uid() go through payload(), which
 * splits the token, decodes the part and parses it anew on each call, as nothing is cached. A
 * failure travels up as an empty optional, which isExpired() turns into "expired" and uid() into
 * no id.
 */
#include "core/utils/JwtHelper.h"

#include <QJsonDocument>
#include <QStringList>
#include <cmath>

namespace JwtHelper {

namespace {

std::optional<QByteArray> decodeBase64Url(QString part)
{
    part.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    // Restores the "=" padding that base64url usually drops: 22 characters leave 2 over and get
    // "==", 23 get "=". Text already padded to a multiple of four passes unchanged.
    switch (part.size() % 4) {
    case 2:
        part += QStringLiteral("==");
        break;
    case 3:
        part += QStringLiteral("=");
        break;
    case 1:
        return std::nullopt; // no base64 text has this length
    default:
        break;
    }
    const auto decoded = QByteArray::fromBase64Encoding(part.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<qint64> integerValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    double whole = 0;
    // The range check keeps the cast to qint64 defined and stays within 2^53, up to which a double
    // holds each whole number exactly. 1.5 is refused, 1.0 is accepted.
    if (!std::isfinite(d) || std::modf(d, &whole) != 0.0 || std::fabs(d) > 9.007199254740992e15)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

} // namespace

std::optional<QJsonObject> payload(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    // Turned away before toLatin1(), which cannot represent characters beyond Latin-1.
    for (QChar c : parts.at(1)) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    const auto bytes = decodeBase64Url(parts.at(1));
    if (!bytes)
        return std::nullopt;
    // Bytes that are not UTF-8 cannot be JSON text.
    if (QString::fromUtf8(*bytes).toUtf8() != *bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

bool isExpired(const QString &token, const QDateTime &now)
{
    const auto claims = payload(token);
    if (!claims)
        return true;
    if (!claims->contains(QLatin1String("exp")))
        return false;
    const auto exp = integerValue(claims->value(QLatin1String("exp")));
    if (!exp)
        return true;
    // Compared with the milliseconds kept: with "exp" 100, a time of 100.000 s is still valid and
    // 100.001 s is expired.
    return static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0 > static_cast<double>(*exp);
}

std::optional<QString> uid(const QString &token)
{
    const auto claims = payload(token);
    if (!claims)
        return std::nullopt;
    // A "user_id" of another type, such as a number, is passed over and "sub" is tried.
    for (const char *key : {"user_id", "sub"}) {
        const QJsonValue value = claims->value(QLatin1String(key));
        if (value.isString())
            return value.toString();
    }
    return std::nullopt;
}

} // namespace JwtHelper
