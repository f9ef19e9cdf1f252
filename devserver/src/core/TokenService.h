#pragma once

#include "core/Deployment.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

// Issues and checks the signed tokens of every service: the back end's session tokens, the
// identity service's ID tokens and the custom tokens the back end mints for the identity
// service. Each kind has a key of its own (derived from the data dir's secret), so a token of one
// kind never passes as another.
class TokenService {
public:
    enum class Kind { Session, Id, Custom };
    enum class Check { Valid, Missing, Invalid, Expired };

    TokenService(const QByteArray &secret, const Deployment &deployment);

    // Adds iss, aud, iat, exp and jti for the kind to the given claims and signs them.
    QString issue(Kind kind, QJsonObject claims) const;
    Check verify(Kind kind, const QString &token, QJsonObject *claims = nullptr) const;

    qint64 lifetimeSeconds(Kind kind) const { return m_lifetime.value(kind); }
    void setLifetimeSeconds(Kind kind, qint64 seconds) { m_lifetime[kind] = seconds; }
    // Faults on demand: one token, or every token of a kind issued so far, now counts as expired.
    void expire(const QString &token);
    void expireAll(Kind kind);

    QString idTokenIssuer() const;

    static bool kindFromName(const QString &name, Kind *kind);

private:
    QByteArray key(Kind kind) const;
    QByteArray m_secret;
    Deployment m_deployment;
    QHash<Kind, qint64> m_lifetime;
    QSet<QString> m_expiredIds;
    QHash<Kind, qint64> m_expiredBeforeMs;
};
