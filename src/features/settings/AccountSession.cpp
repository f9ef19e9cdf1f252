/*
 * Reads the stored session token through a cached asynchronous entry and derives the card's texts
 * from its payload on request. The constructor starts the first read; reload drops the cached
 * value before reading again. A read emits changed when loading begins and again with its result.
 */
#include "features/settings/AccountSession.h"

#include "core/l10n/FixedTexts.h"

#include "core/storage/TokenStorage.h"
#include "core/utils/JwtHelper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAccountSession, "ciravo.settings")

namespace {

// A payload that cannot be decoded counts as an empty object, and a claim that is not a string,
// such as a number, gives an empty text like a missing one.
QString claimText(const QString &token, QLatin1String claim)
{
    const QJsonObject payload = JwtHelper::payload(token).value_or(QJsonObject());
    const QJsonValue value = payload.value(claim);
    return value.isString() ? value.toString() : QString();
}

} // namespace

AccountSession::AccountSession(TokenStorage *tokens, QObject *parent)
    : QObject(parent)
    , m_tokens(tokens)
    , m_tokenEntry([this]() -> QCoro::Task<std::optional<QString>> {
        if (!m_tokens)
            co_return std::nullopt;
        co_return co_await m_tokens->getToken();
    })
{
    read();
}

QString AccountSession::displayNameOf(const QString &token)
{
    const QString name = claimText(token, QLatin1String("name"));
    return name.isEmpty() ? FixedTexts::unnamedDisplayName() : name;
}

QString AccountSession::emailOf(const QString &token)
{
    const QString email = claimText(token, QLatin1String("email"));
    return email.isEmpty() ? FixedTexts::defaultUserName() : email;
}

void AccountSession::reload()
{
    m_tokenEntry.invalidate();
    read();
}

QCoro::Task<> AccountSession::read()
{
    QPointer<AccountSession> self(this);
    m_loading = true;
    Q_EMIT changed();
    std::optional<QString> token;
    bool failed = false;
    try {
        token = co_await m_tokenEntry.get();
    } catch (const std::exception &e) {
        failed = true;
        // The page shows nothing; the cause goes to the log (never the token).
        qCWarning(lcAccountSession).noquote() << "[Settings] Reading the session failed:" << e.what();
    }
    if (!self)
        co_return;
    // After a failure the token is empty, so signedIn turns false too; only the failed flag tells
    // this from being signed out.
    m_token = token;
    m_failed = failed;
    m_loading = false;
    Q_EMIT changed();
}
