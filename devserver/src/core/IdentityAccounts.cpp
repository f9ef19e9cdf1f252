/*
 * Keeps accounts and refresh tokens as rows in two SQL tables and composes the claims of ID
 * tokens. Lookups by e-mail or uid share one query helper, and seeding is built from lookup,
 * create and disable. Refresh tokens are stored as SHA-256 digests, so creating, checking and
 * expiring one all hash the token text first and compare digests. ID tokens leave no row here: the
 * claims go to the TokenService, which adds the standard ones and signs them.
 */
#include "core/IdentityAccounts.h"

#include "core/Crypto.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

namespace {
// Ends at WHERE so that a caller can append its condition. The column order is what one() relies
// on when it reads values by index.
const QString kSelect = QStringLiteral(
    "SELECT uid, email, password_hash, display_name, disabled, provider FROM identity_users WHERE ");
}

QString IdentityAccounts::newUid()
{
    return Crypto::randomText(28, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
}

// The condition is joined to kSelect as SQL text, so it must be a fixed string with exactly one
// placeholder; the value itself is bound. A failed query and an absent row both give nullopt, so
// callers cannot tell them apart.
std::optional<IdentityUser> IdentityAccounts::one(const QString &sql, const QString &value) const
{
    QSqlQuery q;
    if (!m_db->exec(q, kSelect + sql, {value}) || !q.next())
        return std::nullopt;
    // The indexes 0 to 5 follow the column list in kSelect; change both together.
    IdentityUser u;
    u.uid = q.value(0).toString();
    u.email = q.value(1).toString();
    u.passwordHash = q.value(2).toString();
    u.displayName = q.value(3).toString();
    u.disabled = q.value(4).toInt() != 0;
    u.provider = q.value(5).toString();
    return u;
}

std::optional<IdentityUser> IdentityAccounts::byEmail(const QString &email) const
{
    return one(QStringLiteral("email = ?"), email.trimmed());
}

std::optional<IdentityUser> IdentityAccounts::byUid(const QString &uid) const
{
    return one(QStringLiteral("uid = ?"), uid);
}

std::optional<IdentityUser> IdentityAccounts::create(const QString &email, const QString &password, const QString &displayName,
                                      const QString &provider, const QString &uid)
{
    IdentityUser u;
    u.uid = uid.isEmpty() ? newUid() : uid;
    u.email = email.trimmed();
    // Without a password no hash is made, so the account does not end up with the valid hash of an
    // empty text.
    u.passwordHash = password.isEmpty() ? QString() : Crypto::hashPassword(password);
    // Qt binds a null QString as SQL NULL; the empty literal keeps the column a text value.
    u.displayName = displayName.isNull() ? QStringLiteral("") : displayName;
    u.provider = provider;
    QSqlQuery q;
    // A missing e-mail is stored as NULL instead of "", so accounts without one are not found by
    // byEmail(""). New rows start enabled; seed() disables them in a second step.
    if (!m_db->exec(q,
               QStringLiteral("INSERT INTO identity_users (uid, email, password_hash, display_name, disabled, "
                              "provider, created_at) VALUES (?, ?, ?, ?, 0, ?, ?)"),
               {u.uid, u.email.isEmpty() ? QVariant() : QVariant(u.email), u.passwordHash, u.displayName,
                u.provider, QDateTime::currentSecsSinceEpoch()}))
        return std::nullopt;
    return u;
}

void IdentityAccounts::seed(const QString &email, const QString &password, const QString &displayName, bool disabled,
                            const QString &uid)
{
    // The e-mail decides between insert and update. An account that exists keeps its uid and
    // provider, and the uid argument is then ignored.
    const std::optional<IdentityUser> existing = byEmail(email);
    if (!existing) {
        const auto created = create(email, password, displayName, QStringLiteral("password"), uid);
        if (created && disabled)
            setDisabled(created->uid, true);
        return;
    }
    QSqlQuery q;
    m_db->exec(q, QStringLiteral("UPDATE identity_users SET password_hash = ?, display_name = ?, disabled = ? "
                                 "WHERE uid = ?"),
               {password.isEmpty() ? QVariant() : Crypto::hashPassword(password), displayName.isNull() ? QStringLiteral("") : displayName, disabled ? 1 : 0,
                existing->uid});
}

void IdentityAccounts::setDisplayName(const QString &uid, const QString &displayName)
{
    QSqlQuery q;
    m_db->exec(q, QStringLiteral("UPDATE identity_users SET display_name = ? WHERE uid = ?"),
               {displayName.isNull() ? QStringLiteral("") : displayName, uid});
}

void IdentityAccounts::setDisabled(const QString &uid, bool disabled)
{
    QSqlQuery q;
    m_db->exec(q, QStringLiteral("UPDATE identity_users SET disabled = ? WHERE uid = ?"), {disabled ? 1 : 0, uid});
}

void IdentityAccounts::remove(const QString &uid)
{
    // The refresh tokens go with the account, so checkRefreshToken() answers Unknown for them
    // afterwards. These are two separate statements, with no transaction opened here.
    QSqlQuery q;
    m_db->exec(q, QStringLiteral("DELETE FROM identity_users WHERE uid = ?"), {uid});
    m_db->exec(q, QStringLiteral("DELETE FROM refresh_tokens WHERE uid = ?"), {uid});
}

QString IdentityAccounts::idToken(const IdentityUser &user, const QString &signInProvider) const
{
    // Stays an empty object for an account without an e-mail, which then also gets no email or
    // email_verified claim below.
    QJsonObject identities;
    if (!user.email.isEmpty())
        identities.insert(QStringLiteral("email"), QJsonArray{user.email});
    // The uid is given under both names. The iat, exp, jti, iss and aud claims are added by
    // TokenService::issue(), so they are not set here.
    QJsonObject claims{{QStringLiteral("user_id"), user.uid},
                       {QStringLiteral("sub"), user.uid},
                       {QStringLiteral("auth_time"), QDateTime::currentSecsSinceEpoch()},
                       {QStringLiteral("firebase"),
                        QJsonObject{{QStringLiteral("identities"), identities},
                                    {QStringLiteral("sign_in_provider"), signInProvider}}}};
    if (!user.email.isEmpty()) {
        claims.insert(QStringLiteral("email"), user.email);
        claims.insert(QStringLiteral("email_verified"), false);
    }
    if (!user.displayName.isEmpty())
        claims.insert(QStringLiteral("name"), user.displayName);
    return m_tokens->issue(TokenService::Kind::Id, claims);
}

QString IdentityAccounts::newRefreshToken(const IdentityUser &user, const QString &signInProvider)
{
    // The returned text is the only readable copy, because the row holds just its digest; a token
    // the caller loses cannot be recovered from the table.
    const QString token = QStringLiteral("AMf-") + Crypto::randomBase64Url(96);
    QSqlQuery q;
    m_db->exec(q, QStringLiteral("INSERT INTO refresh_tokens (token_hash, uid, provider, created_at) VALUES (?, ?, ?, ?)"),
               {Crypto::sha256Hex(token.toUtf8()), user.uid, signInProvider, QDateTime::currentSecsSinceEpoch()});
    return token;
}

IdentityAccounts::RefreshCheck IdentityAccounts::checkRefreshToken(const QString &token, QString *uid,
                                                                   QString *provider) const
{
    QSqlQuery q;
    // The digest of the presented token is the lookup key. A failed query also counts as Unknown,
    // and then *uid and *provider stay untouched; for an expired token both are still filled.
    if (!m_db->exec(q, QStringLiteral("SELECT uid, provider, expired FROM refresh_tokens WHERE token_hash = ?"),
                    {Crypto::sha256Hex(token.toUtf8())})
        || !q.next())
        return RefreshCheck::Unknown;
    *uid = q.value(0).toString();
    *provider = q.value(1).toString();
    return q.value(2).toInt() ? RefreshCheck::Expired : RefreshCheck::Valid;
}

bool IdentityAccounts::expireRefreshToken(const QString &token)
{
    QSqlQuery q;
    // An update that matches no row still runs without error, so the affected row count is what
    // tells an unknown token from a known one.
    return m_db->exec(q, QStringLiteral("UPDATE refresh_tokens SET expired = 1 WHERE token_hash = ?"),
                      {Crypto::sha256Hex(token.toUtf8())})
           && q.numRowsAffected() > 0;
}

void IdentityAccounts::expireAllRefreshTokens()
{
    QSqlQuery q;
    m_db->exec(q, QStringLiteral("UPDATE refresh_tokens SET expired = 1"));
}
