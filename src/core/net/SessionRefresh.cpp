/*
 * Trades the stored refresh token for a new identity token and hands out the session token.
 * currentToken() calls renew() when the stored one has expired, and renew() lets one exchange()
 * run at a time, with m_running as the meeting point. The object or its services may go away
 * during a co_await, so self and the pointers are tested again before further use.
 */
#include "core/net/SessionRefresh.h"

#include "core/storage/TokenStorage.h"
#include "core/utils/JwtHelper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSession, "ciravo.session")

SessionRefresh::SessionRefresh(TokenStorage *tokens, FirebaseTokenService *exchange, QObject *parent)
    : QObject(parent)
    , m_tokens(tokens)
    , m_exchange(exchange)
{
}

QCoro::Task<std::optional<FirebaseTokenResult>> SessionRefresh::renew()
{
    if (m_running)
        co_return co_await *m_running; // a copy shares the same outcome
    QPointer<SessionRefresh> self(this);
    OneShot<std::optional<FirebaseTokenResult>> outcome;
    m_running = outcome;
    const std::optional<FirebaseTokenResult> result = co_await exchange();
    // Cleared before the outcome is resolved, so a caller who asks after that starts a new
    // exchange. outcome is a local, so waiters get their answer even if this object is gone.
    if (self)
        m_running.reset();
    outcome.resolve(result);
    co_return result;
}

QCoro::Task<std::optional<FirebaseTokenResult>> SessionRefresh::exchange()
{
    QPointer<SessionRefresh> self(this);
    if (!m_tokens || !m_exchange)
        co_return std::nullopt;
    const std::optional<QString> refresh = co_await m_tokens->getRefreshToken();
    if (!self || !refresh || !m_exchange)
        co_return std::nullopt;
    FirebaseTokenResult result = co_await m_exchange->mintIdTokenFromRefreshToken(*refresh);
    // The new tokens are still returned here, only not stored.
    if (!self || !m_tokens)
        co_return result;
    if (result.status == FirebaseTokenStatus::success && result.idToken) {
        TokenStorage *tokens = m_tokens;
        co_await tokens->saveToken(*result.idToken);
        if (self && m_tokens && result.refreshToken)
            co_await m_tokens->saveRefreshToken(*result.refreshToken);
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> SessionRefresh::currentToken()
{
    QPointer<SessionRefresh> self(this);
    if (!m_tokens)
        co_return std::nullopt;
    const std::optional<QString> token = co_await m_tokens->getToken();
    if (!self || !token)
        co_return std::nullopt;
    if (!JwtHelper::isExpired(*token))
        co_return token;

    qCDebug(lcSession) << "[TokenStorage] 🔄 Token expired, trying to refresh...";
    const std::optional<FirebaseTokenResult> result = co_await renew();
    if (!self)
        co_return std::nullopt;
    if (result && result->status == FirebaseTokenStatus::success && result->idToken)
        co_return result->idToken;
    if (result && result->status == FirebaseTokenStatus::transientError) {
        qCDebug(lcSession) << "[TokenStorage] ⚠️ Refresh failed transiently, keeping session";
        co_return token;
    }
    // A refusal, or no refresh token at all, comes here; a transient failure has already returned
    // the old token.
    if (m_tokens)
        co_await m_tokens->deleteToken();
    co_return std::nullopt;
}
