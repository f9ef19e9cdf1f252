/*
 * Issues and verifies signed tokens of three kinds, each with its own derived key, audience and
 * lifetime. Expiry on demand works in two ways: a set holds the ids of single tokens, and a
 * cut-off time per kind covers all issued up to then. Both depend on the jti, which starts with
 * the issue time in milliseconds. This state lives in memory, so it ends with the object.
 */
#include "core/TokenService.h"

#include "core/Crypto.h"
#include "core/Jwt.h"

#include <QDateTime>

namespace {

const QString kSessionIssuer = QStringLiteral("ciravo-devserver-backend");
const QString kSessionAudience = QStringLiteral("ciravo");
const QString kCustomAudience =
    QStringLiteral("https://identitytoolkit.googleapis.com/google.identity.identitytoolkit.v1.IdentityToolkit");

qint64 issuedAtMs(const QString &jti)
{
    bool ok = false;
    // Reads the hexadecimal part before the first dash: "ff-0123" gives 255. An id that does not
    // parse counts as 0 and so falls under a cut-off set by expireAll().
    const qint64 ms = jti.section(QLatin1Char('-'), 0, 0).toLongLong(&ok, 16);
    return ok ? ms : 0;
}

} // namespace

TokenService::TokenService(const QByteArray &secret, const Deployment &deployment)
    : m_secret(secret)
    , m_deployment(deployment)
{
    // Lifetimes are in seconds: seven days for sessions and one hour for the other two kinds.
    m_lifetime[Kind::Session] = 7 * 24 * 3600;
    m_lifetime[Kind::Id] = 3600;
    m_lifetime[Kind::Custom] = 3600;
}

QByteArray TokenService::key(Kind kind) const
{
    switch (kind) {
    case Kind::Session: return Crypto::hmacSha256(m_secret, "session-token");
    case Kind::Id: return Crypto::hmacSha256(m_secret, "id-token");
    case Kind::Custom: return Crypto::hmacSha256(m_secret, "custom-token");
    }
    return {};
}

QString TokenService::idTokenIssuer() const
{
    return m_deployment.tokenIssuerPrefix + m_deployment.cloudProjectId;
}

QString TokenService::issue(Kind kind, QJsonObject claims) const
{
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 now = nowMs / 1000;
    // These inserts replace claims of the same name passed in by the caller.
    claims.insert(QStringLiteral("iat"), now);
    claims.insert(QStringLiteral("exp"), now + m_lifetime.value(kind));
    // A token issued after expireAll() must never fall under its cut-off, even within the same ms.
    const qint64 stampMs = qMax(nowMs, m_expiredBeforeMs.value(kind, -1) + 1);
    // The time stamp lets verify() compare against the cut-off, and the 8 random bytes (16 hex
    // digits) tell apart tokens issued in the same millisecond. The format must stay in step with
    // issuedAtMs().
    claims.insert(QStringLiteral("jti"), QString::number(stampMs, 16) + QLatin1Char('-')
                                             + QString::fromLatin1(Crypto::randomBytes(8).toHex()));
    switch (kind) {
    case Kind::Session:
        claims.insert(QStringLiteral("iss"), kSessionIssuer);
        claims.insert(QStringLiteral("aud"), kSessionAudience);
        break;
    case Kind::Id:
        claims.insert(QStringLiteral("iss"), idTokenIssuer());
        claims.insert(QStringLiteral("aud"), m_deployment.cloudProjectId);
        break;
    case Kind::Custom:
        // No iss is set for this kind, so one given by the caller stays as it is.
        claims.insert(QStringLiteral("aud"), kCustomAudience);
        break;
    }
    return Jwt::sign(claims, key(kind));
}

TokenService::Check TokenService::verify(Kind kind, const QString &token, QJsonObject *out) const
{
    if (token.isEmpty())
        return Check::Missing;
    QJsonObject claims;
    // A malformed token, a bad signature and a token of another kind all end as Invalid, since
    // each kind has its own key.
    if (Jwt::verify(token, key(kind), &claims) != Jwt::Check::Valid)
        return Check::Invalid;
    const QString expectedAudience = kind == Kind::Session ? kSessionAudience
                                     : kind == Kind::Id    ? m_deployment.cloudProjectId
                                                           : kCustomAudience;
    if (claims.value(QStringLiteral("aud")).toString() != expectedAudience)
        return Check::Invalid;
    const QJsonValue exp = claims.value(QStringLiteral("exp"));
    // JSON numbers are doubles in Qt, so this refuses a missing or non-numeric exp.
    if (!exp.isDouble())
        return Check::Invalid;
    // The second named by exp already counts as expired: with exp 1000, the token last passes at
    // 999.
    if (QDateTime::currentSecsSinceEpoch() >= qint64(exp.toDouble()))
        return Check::Expired;
    const QString jti = claims.value(QStringLiteral("jti")).toString();
    // Without a cut-off the default is -1, which no stamp of 0 or more falls under.
    if (m_expiredIds.contains(jti) || issuedAtMs(jti) <= m_expiredBeforeMs.value(kind, -1))
        return Check::Expired;
    if (out)
        *out = claims;
    return Check::Valid;
}

void TokenService::expire(const QString &token)
{
    // The caller does not say which kind the token is, so each key is tried. A token that no key
    // verifies changes nothing.
    for (Kind kind : {Kind::Session, Kind::Id, Kind::Custom}) {
        QJsonObject claims;
        if (Jwt::verify(token, key(kind), &claims) == Jwt::Check::Valid)
            m_expiredIds.insert(claims.value(QStringLiteral("jti")).toString());
    }
}

void TokenService::expireAll(Kind kind)
{
    // verify() treats stamps up to and including this millisecond as expired, and issue() stamps
    // later tokens at least one higher.
    m_expiredBeforeMs[kind] = QDateTime::currentMSecsSinceEpoch();
}

bool TokenService::kindFromName(const QString &name, Kind *kind)
{
    if (name == QLatin1String("session"))
        *kind = Kind::Session;
    else if (name == QLatin1String("id"))
        *kind = Kind::Id;
    else if (name == QLatin1String("custom"))
        *kind = Kind::Custom;
    else
        return false;
    // For an unknown name the function has already returned false and left *kind untouched.
    return true;
}
