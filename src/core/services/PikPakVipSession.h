#pragma once

#include "core/net/ApiClient.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

class TokenStorage;

// The access token of the user's PikPak VIP account, for folder listings and play addresses of
// PikPak files. Kept in memory, restored from the secure store when there is none, or obtained by
// signing in with the stored account. A request that fails with it costs one fresh sign-in and one
// retry. Overlapping requests may each sign in; the last token stored wins.
class PikPakVipSession : public QObject {
    Q_OBJECT
public:
    PikPakVipSession(ApiClient *api, TokenStorage *storage, QObject *parent = nullptr);

    // The failure when no PikPak account is stored.
    static const QString kNotConfigured;

    // The kept token, else the stored one, else a sign-in with the stored account (kept and stored).
    QCoro::Task<QString> _ensurePikPakAccessToken();
    // The play link of a file path "pikpak:file:<id>".
    QCoro::Task<QString> resolve(QString path);
    // One page of a folder ("" is the drive's root).
    QCoro::Task<PikPakPage> listPage(QString folderId, std::optional<QString> pageToken);

    // A token obtained elsewhere (the account dialog's sign-in): kept and stored.
    QCoro::Task<> adopt(QString accessToken);
    // Forgets the token in memory; the stored one stays and is restored on the next request.
    void clear() { _pikpakAccessToken.reset(); }
    const std::optional<QString> &current() const { return _pikpakAccessToken; }

private:
    static void _ensureAlive(const QPointer<PikPakVipSession> &self);
    // Clears the token in memory and in the store.
    QCoro::Task<> _dropToken();

    QPointer<ApiClient> m_api;
    QPointer<TokenStorage> m_storage;
    std::optional<QString> _pikpakAccessToken;
};
