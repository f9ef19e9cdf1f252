/*
 * Keeps the WebDAV credentials in TokenStorage and reads them back through a shared AsyncValue.
 * Both writing paths change the storage first and then invalidate that value, so a later read does
 * not rest on the old credentials.
 */
#include "features/host_accounts/WebDavHostAccount.h"

#include "core/storage/TokenStorage.h"

#include <stdexcept>

WebDavHostAccount::WebDavHostAccount(TokenStorage *storage, AsyncValue<std::optional<WebDavCredentials>> *stored)
    : m_storage(storage)
    , m_stored(stored)
{
}

QString WebDavHostAccount::storedServerUrl(const QString &serverUrl)
{
    return serverUrl.endsWith(QLatin1Char('/')) ? serverUrl.chopped(1) : serverUrl;
}

QCoro::Task<bool> WebDavHostAccount::isConnected()
{
    const std::optional<WebDavCredentials> stored = co_await m_stored->get();
    co_return stored.has_value();
}

QCoro::Task<HostAccountSnapshot> WebDavHostAccount::read()
{
    const std::optional<WebDavCredentials> stored = co_await m_stored->get();
    std::optional<WebDavCredentials> suggested;
    // The suggestion is read even when an account is stored, so a snapshot can carry both.
    if (m_storage)
        suggested = co_await m_storage->getSuggestedWebDavCredentials();
    HostAccountSnapshot snapshot;
    if (stored)
        snapshot.stored = *stored;
    if (suggested)
        snapshot.suggestion = *suggested;
    co_return snapshot;
}

QCoro::Task<> WebDavHostAccount::connect(HostCredentials credentials)
{
    const auto *server = std::get_if<WebDavCredentials>(&credentials);
    // The variant may hold another host's kind of credentials; the exception then reaches whoever
    // awaits the task.
    if (!server)
        throw std::invalid_argument("a WebDAV account needs a server address");
    const WebDavCredentials copy = *server;
    if (!m_storage)
        co_return;
    co_await m_storage->saveWebDavCredentials(storedServerUrl(copy.serverUrl), copy.username, copy.password);
    // Has to follow the save: invalidating earlier would let a reader load the old account again.
    // A save that throws skips this step.
    m_stored->invalidate();
}

QCoro::Task<> WebDavHostAccount::remove()
{
    if (m_storage)
        co_await m_storage->deleteWebDavCredentials();
    m_stored->invalidate();
}
