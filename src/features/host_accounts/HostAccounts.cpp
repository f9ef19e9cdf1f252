/*
 * Owns the host accounts and links them to the screens. The dialog models and the check get plain
 * pointers to the accounts held in m_accounts. A connection query looks up the account by host
 * name, awaits its answer and hands that to the JavaScript callback.
 */
#include "features/host_accounts/HostAccounts.h"

#include "features/host_accounts/AccountCheck.h"
#include "features/host_accounts/HostAccount.h"
#include "features/host_accounts/HostAccountDialogModel.h"

#include <QPointer>

HostAccounts::HostAccounts(std::vector<std::unique_ptr<HostAccount>> accounts, std::function<void()> pushLibrary,
                           QObject *parent)
    : QObject(parent)
    , m_accounts(std::move(accounts))
{
    QMap<SourceHost, HostAccount *> byHost;
    for (const auto &account : m_accounts) {
        byHost.insert(account->host(), account.get());
        m_dialogs.insert(account->host(), new HostAccountDialogModel(account.get(), this));
    }
    m_check = new AccountCheck(byHost, std::move(pushLibrary), this);
}

// Defined here because destroying the unique_ptrs needs the full HostAccount type, which the
// header just forward-declares.
HostAccounts::~HostAccounts() = default;

HostAccount *HostAccounts::account(SourceHost host) const
{
    for (const auto &account : m_accounts) {
        if (account->host() == host)
            return account.get();
    }
    return nullptr;
}

namespace {
// The wait can outlast the HostAccounts object, so it is tracked by a QPointer and the callback is
// skipped once it is gone.
QCoro::Task<> answerConnected(QPointer<HostAccounts> self, HostAccount *account, QJSValue onAnswer)
{
    bool stored = false;
    if (account)
        stored = co_await account->isConnected();
    if (self && onAnswer.isCallable())
        onAnswer.call({QJSValue(stored)});
}
} // namespace

void HostAccounts::isConnected(const QString &host, const QJSValue &onAnswer)
{
    const auto value = enumFromValueName<SourceHost>(host);
    // An unknown host name becomes a null account, which answers false.
    answerConnected(this, value ? account(*value) : nullptr, onAnswer);
}
