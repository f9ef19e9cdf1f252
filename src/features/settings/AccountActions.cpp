/*
 * Runs sign-out, account deletion and data clearing as coroutines, which the plain invokable
 * methods start without waiting for them. Sign-out and deletion both end in the shared clearing
 * task, so dataCleared is emitted before signedOut or accountDeleted. The busy flag spans those
 * two and is not touched when clearing runs by itself. The tasks hold a guarded pointer to the
 * object and test it before using members again, since the object may be destroyed during a wait.
 */
#include "features/settings/AccountActions.h"

#include "core/services/AuthService.h"
#include "core/services/FirebaseSyncService.h"
#include "core/storage/TokenStorage.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAccountActions, "ciravo.settings")

AccountActions::AccountActions(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_tokens(m_deps.tokens)
{
}

void AccountActions::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void AccountActions::signOut()
{
    signOutTask();
}

void AccountActions::deleteAccount()
{
    deleteAccountTask();
}

void AccountActions::clearVipAndLibraryData()
{
    clearVipAndLibraryDataTask();
}

QCoro::Task<> AccountActions::signOutTask()
{
    QPointer<AccountActions> self(this);
    setBusy(true);
    bool secretKept = false;
    try {
        if (m_tokens)
            secretKept = !co_await m_tokens->deleteToken();
    } catch (const std::exception &e) {
        qCWarning(lcAccountActions).noquote() << "[Settings] Removing the session failed:" << e.what();
    }
    // A failure above is only logged, so the cloud sign-out and the clearing below still happen.
    if (!self)
        co_return;
    if (m_deps.sync)
        m_deps.sync->signOut();
    co_await clearVipAndLibraryDataTask();
    if (!self)
        co_return;
    setBusy(false);
    Q_EMIT signedOut(secretKept);
}

QCoro::Task<> AccountActions::deleteAccountTask()
{
    QPointer<AccountActions> self(this);
    setBusy(true);
    try {
        // Thrown inside the try so that a missing service takes the same path as a failed
        // deletion: busy is reset and deleteFailed is emitted.
        if (!m_deps.auth)
            throw std::runtime_error("the account service is gone");
        // Awaited before anything local is cleared: if it throws, the sign-in and this device's
        // data stay as they were.
        co_await m_deps.auth->deleteAccount();
        if (!self)
            co_return;
        if (m_deps.sync)
            m_deps.sync->signOut();
        co_await clearVipAndLibraryDataTask();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        setBusy(false);
        Q_EMIT deleteFailed(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false);
    Q_EMIT accountDeleted();
}

QCoro::Task<> AccountActions::clearVipAndLibraryDataTask()
{
    QPointer<AccountActions> self(this);
    try {
        if (m_tokens) {
            co_await m_tokens->deleteFshareCredentials();
            // The store can be destroyed during an await; the guarded pointer is then null and the
            // remaining deletions are skipped.
            if (m_tokens)
                co_await m_tokens->deleteSuggestedFshareCredentials();
            if (m_tokens)
                co_await m_tokens->deletePikPakCredentials();
            if (m_tokens)
                co_await m_tokens->deleteSuggestedPikPakCredentials();
        }
    } catch (const std::exception &e) {
        qCWarning(lcAccountActions).noquote() << "[Settings] Removing the host accounts failed:" << e.what();
    }
    if (!self)
        co_return;
    if (m_deps.clearVipSessions)
        m_deps.clearVipSessions();
    if (m_deps.invalidateVipAccounts)
        m_deps.invalidateVipAccounts();
    if (m_deps.clearLibrary)
        m_deps.clearLibrary();
    Q_EMIT dataCleared();
}
