#pragma once

#include "core/models/MediaEnums.h"
#include "core/storage/Credentials.h"

#include <QCoroTask>
#include <QString>
#include <optional>
#include <variant>

// The account of one host as someone typed it on another device: an e-mail account (Fshare,
// PikPak) or a WebDAV server.
using HostCredentials = std::variant<EmailCredentials, WebDavCredentials>;

// What the user recognises an account by: its e-mail, or the server address.
QString accountLabel(const HostCredentials &credentials);

// What an account dialog shows when it opens.
struct HostAccountSnapshot {
    std::optional<HostCredentials> stored;     // the connected account
    std::optional<HostCredentials> suggestion; // the account synced from the cloud
};

// The user's account with one host, as the account dialogs and the play checks use it: read it,
// connect the account synced from the cloud (checking it with the host where the host allows), and
// remove it.
class HostAccount {
public:
    virtual ~HostAccount() = default;

    virtual SourceHost host() const = 0;
    // Whether an account is stored.
    virtual QCoro::Task<bool> isConnected() = 0;
    virtual QCoro::Task<HostAccountSnapshot> read() = 0;
    // Checks and stores the account, and hands the host's session to its owner. Throws the host
    // client's failures (ApiException with a sentence for the user) and stores nothing then.
    virtual QCoro::Task<> connect(HostCredentials credentials) = 0;
    // Deletes the stored account (and session) and forgets the session in memory.
    virtual QCoro::Task<> remove() = 0;
};
