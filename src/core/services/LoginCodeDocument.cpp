/*
 * Decides whether a login-code document may be used and takes the session out of it. read() checks
 * the used flag first, then the expiry, then the identity fields, and stops at the first check
 * that settles the verdict. It relies on userOf() to match the token's user with the one the
 * document names.
 */
#include "core/services/LoginCodeDocument.h"

#include "core/utils/JwtHelper.h"

namespace LoginCodeDocument {

std::optional<QString> userOf(const QString &token)
{
    if (token.split(QLatin1Char('.')).size() != 3)
        return std::nullopt;
    const auto payload = JwtHelper::payload(token);
    if (!payload)
        return std::nullopt;
    // A value that is not text is passed over, so a numeric user_id falls through to sub.
    for (const char *key : {"user_id", "sub", "email", "uid"}) {
        const QJsonValue v = payload->value(QLatin1String(key));
        if (v.isString())
            return v.toString();
    }
    return std::nullopt;
}

Reading read(const QJsonObject &fields, const QDateTime &now)
{
    // The verdict starts as malformed, so each bare return below reports that.
    Reading reading;
    const QJsonValue used = fields.value(QLatin1String("used"));
    if (!used.isBool())
        return reading;
    if (used.toBool()) {
        reading.verdict = Verdict::used;
        return reading;
    }
    const QJsonValue expiresValue = fields.value(QLatin1String("expiresAt"));
    const QDateTime expiresAt = expiresValue.isString()
        ? QDateTime::fromString(expiresValue.toString(), Qt::ISODateWithMs)
        : QDateTime();
    if (!expiresAt.isValid() || now > expiresAt) {
        reading.verdict = Verdict::expired;
        return reading;
    }
    // The limit is 300 + 60 seconds: at 12:00:00 an expiry of 12:06:00 passes and 12:06:01 is
    // refused.
    if (expiresAt > now.addSecs(kLifetimeSeconds + kClockSkewSeconds))
        return reading; // a code that claims to outlive any code

    const QJsonValue uid = fields.value(QLatin1String("uid"));
    const QJsonValue idToken = fields.value(QLatin1String("idToken"));
    const QJsonValue refreshToken = fields.value(QLatin1String("refreshToken"));
    const QJsonValue email = fields.value(QLatin1String("email"));
    if (!uid.isString() || uid.toString().isEmpty() || !idToken.isString())
        return reading;
    // An empty optional never equals a string, so a token without a readable user fails here too.
    if (userOf(idToken.toString()) != uid.toString())
        return reading;
    // An explicit JSON null is not undefined, so it is refused.
    if (!refreshToken.isUndefined() && (!refreshToken.isString() || refreshToken.toString().isEmpty()))
        return reading;
    if (!email.isUndefined() && !email.isString())
        return reading;

    reading.verdict = Verdict::usable;
    reading.uid = uid.toString();
    reading.tokens.idToken = idToken.toString();
    if (refreshToken.isString())
        reading.tokens.refreshToken = refreshToken.toString();
    return reading;
}

} // namespace LoginCodeDocument
