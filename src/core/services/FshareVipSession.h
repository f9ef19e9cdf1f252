#pragma once

#include "core/storage/Credentials.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

class ApiClient;
class TokenStorage;

// The session of the user's Fshare VIP account, for play and download addresses of Fshare files.
// Kept in memory, restored from the secure store when there is none, renewed by one sign-in when
// the host stops accepting it, and stored again. Overlapping requests may each sign in; the later
// session wins in memory and in the store.
class FshareVipSession : public QObject {
    Q_OBJECT
public:
    FshareVipSession(ApiClient *api, TokenStorage *storage, QObject *parent = nullptr);

    // The failure when no Fshare account is stored.
    static const QString kNotConfigured;

    // The host's page of a file path "fshare:file:<code>": "<Fshare web>/file/<code>?share=<n>".
    QString pageUrlOf(const QString &path) const;
    // The direct link of a file path "fshare:file:<code>", signing in as needed. Throws the host
    // client's errors (ApiException with a sentence for the user).
    QCoro::Task<QString> resolve(QString path);

    // A session obtained elsewhere (the account dialog's sign-in): kept and stored.
    QCoro::Task<> adopt(FshareSession session);
    // Forgets the session in memory; the stored one stays and is restored on the next request.
    void clear() { _fshareSession.reset(); }
    const std::optional<FshareSession> &current() const { return _fshareSession; }

private:
    // Throws when the session, the client or the store went away during the last wait.
    static void _ensureAlive(const QPointer<FshareVipSession> &self);
    // Clears the session in memory and in the store.
    QCoro::Task<> _dropSession();

    QPointer<ApiClient> m_api;
    QPointer<TokenStorage> m_storage;
    std::optional<FshareSession> _fshareSession;
};
