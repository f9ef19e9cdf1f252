#pragma once

#include "core/Database.h"
#include "core/TokenService.h"

#include <QString>
#include <optional>

struct IdentityUser {
    QString uid;
    QString email;
    QString passwordHash; // empty for accounts without a password (created for custom tokens)
    QString displayName;
    bool disabled = false;
    QString provider;     // "password" or "custom"
};

// The identity service's accounts and refresh tokens, shared with the back end (which creates an
// account when it mints a custom token for an e-mail the identity service does not know yet).
class IdentityAccounts {
public:
    IdentityAccounts(Database *db, TokenService *tokens) : m_db(db), m_tokens(tokens) {}

    std::optional<IdentityUser> byEmail(const QString &email) const;
    std::optional<IdentityUser> byUid(const QString &uid) const;
    // A new account; a fresh uid unless one is given. None when it cannot be stored.
    std::optional<IdentityUser> create(const QString &email, const QString &password, const QString &displayName,
                        const QString &provider, const QString &uid = QString());
    // Adds or updates an account from seed data (the demo or a test fixture).
    // A new account gets `uid` when one is given (so that seed documents can name it).
    void seed(const QString &email, const QString &password, const QString &displayName, bool disabled,
              const QString &uid = QString());
    void setDisplayName(const QString &uid, const QString &displayName);
    void setDisabled(const QString &uid, bool disabled);
    void remove(const QString &uid);

    // An ID token for the account, as the identity service signs it.
    QString idToken(const IdentityUser &user, const QString &signInProvider) const;
    // A new refresh token (only its digest is stored).
    QString newRefreshToken(const IdentityUser &user, const QString &signInProvider);
    enum class RefreshCheck { Valid, Unknown, Expired };
    RefreshCheck checkRefreshToken(const QString &token, QString *uid, QString *provider) const;
    // Faults on demand: one refresh token, or all of them, now count as expired.
    bool expireRefreshToken(const QString &token);
    void expireAllRefreshTokens();

    static QString newUid();

private:
    std::optional<IdentityUser> one(const QString &sql, const QString &value) const;
    Database *m_db;
    TokenService *m_tokens;
};
