#pragma once

#include "features/host_accounts/HostAccount.h"
#include "core/utils/AsyncValue.h"

#include <QPointer>

class TokenStorage;

// The user's WebDAV server. Connecting stores it without contacting it: the NAS is often on
// another network than the one the account was synced from.
class WebDavHostAccount : public HostAccount {
public:
    WebDavHostAccount(TokenStorage *storage, AsyncValue<std::optional<WebDavCredentials>> *stored);

    SourceHost host() const override { return SourceHost::webdav; }
    QCoro::Task<bool> isConnected() override;
    QCoro::Task<HostAccountSnapshot> read() override;
    QCoro::Task<> connect(HostCredentials credentials) override;
    QCoro::Task<> remove() override;

    // The server address as it is stored: without one trailing "/" (file paths are appended to it).
    static QString storedServerUrl(const QString &serverUrl);

private:
    QPointer<TokenStorage> m_storage;
    AsyncValue<std::optional<WebDavCredentials>> *m_stored;
};
