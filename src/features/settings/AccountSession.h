#pragma once

#include "core/utils/AsyncValue.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class TokenStorage;

// Who is signed in on this device, as the profile page shows it: the stored session token, read
// once and read again after a sign-in, a sign-out or an account deletion (reload). The account
// card's texts come from the token's payload.
class AccountSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
public:
    explicit AccountSession(TokenStorage *tokens, QObject *parent = nullptr);

    // The account card's two values from a token's payload, with the texts shown when a claim is
    // missing or empty (a back-end token may carry only a user id; an unreadable token has none).
    static QString displayNameOf(const QString &token);
    static QString emailOf(const QString &token);

    bool loading() const { return m_loading; }
    // Reading the token failed: the page shows nothing.
    bool failed() const { return m_failed; }
    bool signedIn() const { return m_token.has_value(); }
    QString displayName() const { return m_token ? displayNameOf(*m_token) : QString(); }
    QString email() const { return m_token ? emailOf(*m_token) : QString(); }

    // Forgets the token read and reads it again.
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> read();

    QPointer<TokenStorage> m_tokens;
    AsyncValue<std::optional<QString>> m_tokenEntry;
    std::optional<QString> m_token;
    bool m_loading = false;
    bool m_failed = false;
};
