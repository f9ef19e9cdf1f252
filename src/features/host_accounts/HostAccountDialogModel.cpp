/*
 * Drives one account dialog from opening to its answer. Each opening gets a number that the
 * coroutines carry along; when one resumes and the number has moved on, it drops its result. The
 * busy flag keeps a connect and a remove from overlapping, and one change signal covers all the
 * state, so fields are set before it is sent.
 */
#include "features/host_accounts/HostAccountDialogModel.h"

#include "core/models/MediaEnums.h"
#include "core/net/ApiExceptions.h"
#include "features/host_accounts/HostAccountTexts.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAccountDialog, "ciravo.accountdialog")

HostAccountDialogModel::HostAccountDialogModel(HostAccount *account, QObject *parent)
    : QObject(parent)
    , m_account(account)
{
}

QString HostAccountDialogModel::hostName() const
{
    return enumValueName(m_account->host());
}

QString HostAccountDialogModel::connectedLabel() const
{
    return m_snapshot.stored ? accountLabel(*m_snapshot.stored) : QString();
}

QString HostAccountDialogModel::suggestionLabel() const
{
    return m_snapshot.suggestion ? accountLabel(*m_snapshot.suggestion) : QString();
}

QString HostAccountDialogModel::title() const
{
    return HostAccountTexts::of(m_account->host()).title;
}

QString HostAccountDialogModel::message() const
{
    const HostAccountTexts &texts = HostAccountTexts::of(m_account->host());
    // A connected account takes precedence, so its text shows even when a suggestion exists as
    // well.
    if (connected())
        return texts.connected;
    return hasSuggestion() ? texts.chooseSuggestion : texts.noSuggestion;
}

QString HostAccountDialogModel::cardTitle() const
{
    return HostAccountTexts::of(m_account->host()).cardTitle;
}

QString HostAccountDialogModel::removeLabel() const
{
    return HostAccountTexts::of(m_account->host()).removeLabel;
}

void HostAccountDialogModel::setBusy(bool busy)
{
    // The signal is sent even if the flag keeps its value, as callers rely on it to publish the
    // snapshot and the error too.
    m_busy = busy;
    Q_EMIT changed();
}

void HostAccountDialogModel::open()
{
    // If this opening is number 1 and the user cancels, the count becomes 2, and the read that
    // still carries 1 ends without touching the dialog.
    const quint64 opening = ++m_opening;
    m_snapshot = {};
    m_error.clear();
    setBusy(true);
    read(opening);
}

QCoro::Task<> HostAccountDialogModel::read(quint64 opening)
{
    QPointer<HostAccountDialogModel> self(this);
    HostAccountSnapshot snapshot;
    try {
        snapshot = co_await m_account->read();
    } catch (const std::exception &error) {
        // After a failed read the snapshot stays empty, so the dialog shows neither an account nor
        // a suggestion.
        qCWarning(lcAccountDialog).noquote() << "[AccountDialog] could not read the stored account:" << error.what();
    }
    if (!self || opening != m_opening)
        co_return;
    m_snapshot = std::move(snapshot);
    setBusy(false);
}

void HostAccountDialogModel::connectSuggestion()
{
    // A suggestion can be connected only while nothing is stored; a stored account must be removed
    // first.
    if (m_busy || !m_snapshot.suggestion || connected())
        return;
    m_error.clear();
    setBusy(true);
    runConnect(m_opening, *m_snapshot.suggestion);
}

// The credentials are a copy of their own, so reopening the dialog, which clears the snapshot,
// cannot pull them away from a running connect.
QCoro::Task<> HostAccountDialogModel::runConnect(quint64 opening, HostCredentials credentials)
{
    QPointer<HostAccountDialogModel> self(this);
    QString failure;
    try {
        co_await m_account->connect(std::move(credentials));
    } catch (const ApiException &error) {
        // An ApiException brings a sentence meant for the user; other exceptions have only what()
        // to show.
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || opening != m_opening)
        co_return;
    if (!failure.isEmpty()) {
        m_error = failure;
        setBusy(false);
        co_return;
    }
    // Busy stays set after a success, so no second action can start while the dialog closes; the
    // next opening's read clears it.
    Q_EMIT answered(true);
}

void HostAccountDialogModel::remove()
{
    if (m_busy || !connected())
        return;
    m_error.clear();
    setBusy(true);
    runRemove(m_opening);
}

QCoro::Task<> HostAccountDialogModel::runRemove(quint64 opening)
{
    QPointer<HostAccountDialogModel> self(this);
    try {
        co_await m_account->remove();
    } catch (const std::exception &error) {
        qCWarning(lcAccountDialog).noquote() << "[AccountDialog] removing the account failed:" << error.what();
    }
    if (!self || opening != m_opening)
        co_return;
    Q_EMIT answered(true);
}

void HostAccountDialogModel::cancel()
{
    // The count must move before the answer is sent, and it only silences the result: a connect or
    // remove already under way still runs on.
    ++m_opening; // work still running answers nobody
    m_busy = false;
    Q_EMIT answered(false);
}
