/*
 * Reads, connects and removes an e-mail account through the functions and entries it is given, so
 * one class serves several hosts. Connecting signs in first, then saves, then invalidates the
 * stored entry; a failure in one step throws and skips the rest.
 */
#include "features/host_accounts/EmailHostAccount.h"

#include "core/storage/TokenStorage.h"

#include <stdexcept>


EmailHostAccount::EmailHostAccount(Dependencies dependencies)
    : m_deps(std::move(dependencies))
    , m_storage(m_deps.storage)
{
}

QCoro::Task<bool> EmailHostAccount::isConnected()
{
    const std::optional<EmailCredentials> stored = co_await m_deps.stored->get();
    co_return stored.has_value();
}

QCoro::Task<HostAccountSnapshot> EmailHostAccount::read()
{
    const std::optional<EmailCredentials> stored = co_await m_deps.stored->get();
    const std::optional<EmailCredentials> suggested = co_await m_deps.suggested->get();
    HostAccountSnapshot snapshot;
    if (stored)
        snapshot.stored = *stored;
    if (suggested)
        snapshot.suggestion = *suggested;
    co_return snapshot;
}

QCoro::Task<> EmailHostAccount::connect(HostCredentials credentials)
{
    const auto *account = std::get_if<EmailCredentials>(&credentials);
    // The variant may hold WebDAV credentials, which cannot sign in here.
    if (!account)
        throw std::invalid_argument("an e-mail host account needs an e-mail and a password");
    const EmailCredentials copy = *account;
    co_await m_deps.signIn(copy);
    // The storage may have been destroyed while the sign-in was running.
    if (!m_storage)
        co_return;
    co_await (m_storage.data()->*m_deps.save)(copy.email, copy.password);
    m_deps.stored->invalidate();
}

QCoro::Task<> EmailHostAccount::remove()
{
    if (m_storage)
        co_await (m_storage.data()->*m_deps.remove)();
    // An empty std::function would throw when called, so the hook may be left out.
    if (m_deps.forgetSession)
        m_deps.forgetSession();
    m_deps.stored->invalidate();
}
