/*
 * Fetches the three host accounts from shared cached entries and keeps one line of text for each.
 * accountsChanged invalidates the entries before reading, so that the saved change is seen, and
 * then starts the push without waiting for the read to finish.
 */
#include "features/settings/StorageAccounts.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcStorageAccounts, "ciravo.settings")

namespace {

template<typename T, typename Line>
QCoro::Task<QString> accountLine(AsyncValue<std::optional<T>> *entry, Line line)
{
    if (!entry)
        co_return QString();
    const std::optional<T> credentials = co_await entry->get();
    co_return credentials ? line(*credentials) : QString();
}

} // namespace

StorageAccounts::StorageAccounts(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
}

void StorageAccounts::reload()
{
    read();
}

void StorageAccounts::accountsChanged()
{
    // Fshare and PikPak share one credentials type and fit in one loop; the WebDAV entry has
    // another type and is handled apart.
    for (auto *entry : {m_deps.fshare, m_deps.pikpak}) {
        if (entry)
            entry->invalidate();
    }
    if (m_deps.webdav)
        m_deps.webdav->invalidate();
    read();
    if (m_deps.push)
        m_deps.push();
}

QCoro::Task<> StorageAccounts::read()
{
    QPointer<StorageAccounts> self(this);
    QString fshare, pikpak, webdav;
    try {
        const auto email = [](const EmailCredentials &c) { return c.email; };
        fshare = co_await accountLine(m_deps.fshare, email);
        pikpak = co_await accountLine(m_deps.pikpak, email);
        webdav = co_await accountLine(m_deps.webdav, [](const WebDavCredentials &c) { return c.serverUrl; });
    } catch (const std::exception &e) {
        qCWarning(lcStorageAccounts).noquote() << "[Settings] Reading the host accounts failed:" << e.what();
    }
    if (!self)
        co_return;
    // Set together after the last await, so the page does not show a mix of two reads.
    m_fshare = fshare;
    m_pikpak = pikpak;
    m_webdav = webdav;
    Q_EMIT changed();
}
