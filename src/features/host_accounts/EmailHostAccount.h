#pragma once

#include "features/host_accounts/HostAccount.h"
#include "core/utils/AsyncValue.h"

#include <QPointer>
#include <functional>

class TokenStorage;

// An e-mail account of a file host (Fshare, PikPak): connecting signs in with the host first, so
// that a wrong password is caught before anything is stored.
class EmailHostAccount : public HostAccount {
public:
    using Entry = AsyncValue<std::optional<EmailCredentials>>;

    struct Dependencies {
        SourceHost host = SourceHost::fshare;
        TokenStorage *storage = nullptr;
        Entry *stored = nullptr;    // the container's view of the stored account
        Entry *suggested = nullptr; // and of the account synced from the cloud
        // Signs in with the host and hands the new session to the session's owner (which keeps and
        // stores it). Throws the host client's failures.
        std::function<QCoro::Task<>(EmailCredentials)> signIn;
        // Forgets the host's session in memory (the stored one goes with the credentials).
        std::function<void()> forgetSession;
        QCoro::Task<> (TokenStorage::*save)(QString, QString) = nullptr;
        QCoro::Task<> (TokenStorage::*remove)() = nullptr;
    };

    explicit EmailHostAccount(Dependencies dependencies);

    SourceHost host() const override { return m_deps.host; }
    QCoro::Task<bool> isConnected() override;
    QCoro::Task<HostAccountSnapshot> read() override;
    QCoro::Task<> connect(HostCredentials credentials) override;
    QCoro::Task<> remove() override;

private:
    Dependencies m_deps;
    QPointer<TokenStorage> m_storage;
};
