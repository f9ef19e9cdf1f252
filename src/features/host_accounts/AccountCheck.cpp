/*
 * Decides whether a play or download may go on, asking the user when the host's account is
 * missing. A check runs as a coroutine that shows a stage and sleeps until QML reports an answer
 * through one of the answer methods, which store it and wake the sleeper. All checks share one
 * stage and one answer, so a running flag admits one prompt at a time and the others wait for the
 * idle signal. As the object can die during a wait, QPointer guards are tested after waking.
 */
#include "features/host_accounts/AccountCheck.h"

#include "features/host_accounts/HostAccount.h"
#include "features/host_accounts/HostAccountTexts.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAccountCheck, "ciravo.accountcheck")

AccountCheck::AccountCheck(QMap<SourceHost, HostAccount *> accounts, std::function<void()> pushLibrary,
                           QObject *parent)
    : QObject(parent)
    , m_accounts(std::move(accounts))
    , m_pushLibrary(std::move(pushLibrary))
{
}

AccountCheck::~AccountCheck() = default;

std::optional<SourceHost> AccountCheck::accountHostOf(const QString &path)
{
    if (path.startsWith(QLatin1String("fshare:file:")))
        return SourceHost::fshare;
    if (path.startsWith(QLatin1String("pikpak:file:")))
        return SourceHost::pikpak;
    return std::nullopt;
}

QCoro::Task<bool> AccountCheck::checkCredentialsAndProceed(QString path)
{
    const std::optional<SourceHost> host = accountHostOf(path);
    // A path that needs no account, or whose host has no account object here, goes on without a
    // question.
    if (!host || !m_accounts.contains(*host))
        co_return true;
    HostAccount *account = m_accounts.value(*host);
    QPointer<AccountCheck> self(this);

    // One prompt at a time: a later check waits, then looks again.
    while (m_running) {
        co_await qCoro(this, &AccountCheck::becameIdle);
        if (!self)
            co_return false;
    }
    const bool connected = co_await account->isConnected();
    if (connected)
        co_return true;
    if (!self || m_running)
        co_return co_await checkCredentialsAndProceed(path);

    // Nothing suspends between the test of the flag and this line, so two checks cannot both start
    // a prompt.
    m_running = true;
    bool proceed = false;
    const bool update = co_await ask(Stage::Prompt, *host);
    if (self && update) {
        // The dialog opens only after a yes to the prompt, and only a yes to both lets the caller
        // go on.
        const bool stored = co_await ask(Stage::Dialog, *host);
        if (self && stored) {
            if (m_pushLibrary)
                m_pushLibrary();
            proceed = true;
        }
    }
    if (!self)
        co_return false;
    // The flag must be cleared before becameIdle is emitted, or the woken checks would find it set
    // and go back to waiting.
    m_running = false;
    setStage(Stage::Idle, std::nullopt);
    Q_EMIT becameIdle();
    co_return proceed;
}

QCoro::Task<bool> AccountCheck::ask(Stage stage, SourceHost host)
{
    QPointer<AccountCheck> self(this);
    // The old answer goes before the stage is shown, because a handler of stageChanged may already
    // answer; clearing it later would lose that answer.
    m_answer.reset();
    setStage(stage, host);
    // The answer may come at once, from a handler of the stage change.
    while (self && !m_answer)
        co_await qCoro(this, &AccountCheck::answered);
    co_return self && m_answer.value_or(false);
}

// The task runs on without being awaited, so QML gets control back at the first wait.
void AccountCheck::checkCredentialsAndProceed(const QString &path, const QJSValue &onAnswer)
{
    answerLater(path, onAnswer);
}

// The parameters are taken by value, since references could dangle once the coroutine has
// suspended.
QCoro::Task<> AccountCheck::answerLater(QString path, QJSValue onAnswer)
{
    QPointer<AccountCheck> self(this);
    const bool proceed = co_await checkCredentialsAndProceed(path);
    if (self && onAnswer.isCallable())
        onAnswer.call({QJSValue(proceed)});
}

void AccountCheck::answerPrompt(bool update)
{
    // An answer counts only for the stage shown and only once, so a second click or a late signal
    // from the other window changes nothing.
    if (m_stage != Stage::Prompt || m_answer)
        return;
    m_answer = update;
    Q_EMIT answered(update);
}

void AccountCheck::answerDialog(bool yes)
{
    if (m_stage != Stage::Dialog || m_answer)
        return;
    m_answer = yes;
    Q_EMIT answered(yes);
}

void AccountCheck::setStage(Stage stage, std::optional<SourceHost> host)
{
    // Both fields are set before the one signal, so bindings never see a stage with the host of
    // another.
    m_stage = stage;
    m_host = host;
    Q_EMIT stageChanged();
}

QString AccountCheck::hostName() const
{
    // Empty while idle, when no host is set.
    return m_host ? enumValueName(*m_host) : QString();
}

QString AccountCheck::promptTitle() const
{
    return m_host ? HostAccountTexts::of(*m_host).promptTitle : QString();
}

QString AccountCheck::promptText() const
{
    return m_host ? HostAccountTexts::of(*m_host).promptText : QString();
}

QString AccountCheck::closeLabel() const
{
    return HostAccountTexts::promptClose();
}

QString AccountCheck::updateLabel() const
{
    return HostAccountTexts::promptUpdate();
}
