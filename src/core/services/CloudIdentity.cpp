/*
 * Gets an identity token and user id by trying the cheapest source first: the cached pair, a
 * renewal, then the stored session token, which is either traded through the back end or used
 * directly. The cache is three members, m_idToken, m_uid and m_expiresAt, which are set together
 * and cleared together by signOut. The coroutine can be suspended at each co_await while this
 * object or a service is destroyed, so the guarded pointers are tested again before members are
 * used.
 */
#include "core/services/CloudIdentity.h"

#include "core/net/ApiClient.h"
#include "core/net/FirebaseTokenService.h"
#include "core/net/SessionRefresh.h"
#include "core/services/CloudEndpoints.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/JwtHelper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcIdentity, "ciravo.sync.identity")

namespace {

// Subtracted from a token's lifetime, so that one about to run out is replaced before a request
// can carry it past its end.
constexpr qint64 kCacheMarginSeconds = 60;
// Upper limit of 55 minutes for caching a stored token; an earlier exp claim shortens it.
constexpr qint64 kStoredIdTokenSeconds = 3300;

} // namespace

CloudIdentity::CloudIdentity(AppSettings settings, ApiClient *api, TokenStorage *tokens, SessionRefresh *session,
                             FirebaseTokenService *exchange, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_api(api)
    , m_tokens(tokens)
    , m_session(session)
    , m_exchange(exchange)
{
}

void CloudIdentity::signOut()
{
    m_idToken.reset();
    m_uid.reset();
    m_expiresAt.reset();
}

QCoro::Task<bool> CloudIdentity::isLoggedIn()
{
    if (!m_session)
        co_return false;
    const std::optional<QString> token = co_await m_session->currentToken();
    co_return token.has_value();
}

QCoro::Task<bool> CloudIdentity::ensureSignedIn()
{
    // This copy lives in the coroutine frame, so it can still be tested after a suspension when
    // this object is gone.
    QPointer<CloudIdentity> self(this);
    if (m_idToken && m_uid && m_expiresAt && QDateTime::currentDateTime() < *m_expiresAt) {
        qCDebug(lcIdentity).noquote() << "[Sync] ✅ Cached token for " + *m_uid;
        co_return true;
    }
    if (!m_tokens || !m_session || !m_exchange)
        co_return false;

    // 1. A stored refresh token gives a fresh identity token (stored by the renewal).
    const std::optional<FirebaseTokenResult> renewed = co_await m_session->renew();
    if (!self || !m_tokens || !m_session || !m_exchange)
        co_return false;
    if (renewed) {
        const FirebaseTokenResult &result = *renewed;
        if (result.status == FirebaseTokenStatus::success && result.idToken) {
            m_idToken = result.idToken;
            // The uid in the answer takes precedence; the token's own payload is read just when
            // the answer has none.
            m_uid = result.uid ? result.uid : JwtHelper::uid(*result.idToken);
            // With expiresIn at 3600, the cache is good for 3540 seconds from now.
            m_expiresAt = QDateTime::currentDateTime().addSecs(result.expiresIn - kCacheMarginSeconds);
            qCInfo(lcIdentity).noquote() << "[Sync] ✅ Refreshed ID token for " + m_uid.value_or(QString());
            co_return true;
        }
        // A failed renewal does not end the attempt, because the stored session token may still
        // serve in the steps below.
        qCInfo(lcIdentity).noquote() << "[Sync] ⚠️ Refresh token exchange failed — falling back";
    }

    // 2. The stored session token.
    const std::optional<QString> token = co_await m_session->currentToken();
    if (!self)
        co_return false;
    if (!token) {
        qCInfo(lcIdentity).noquote() << "[Sync] ⚠️ No JWT — skipping Firebase sign-in";
        co_return false;
    }

    // 3. A back-end session token is traded for an identity token.
    if (!CloudEndpoints::isIdentityToken(m_settings, *token)) {
        // The back-end call reports failure by throwing; the catch turns that into false, which
        // keeps the promise that callers see no exception from this step.
        try {
            qCInfo(lcIdentity).noquote() << "[Sync] 🔑 Getting Firebase custom token...";
            if (!m_api || !m_exchange)
                co_return false;
            const QString custom = co_await m_api->getFirebaseToken();
            if (!self || !m_exchange)
                co_return false;
            const FirebaseTokenResult result = co_await m_exchange->signInWithFirebaseCustomToken(custom);
            if (!self || !m_tokens)
                co_return false;
            if (result.status != FirebaseTokenStatus::success || !result.idToken) {
                qCWarning(lcIdentity).noquote() << QStringLiteral("[Sync] ❌ Custom token sign-in failed (%1)")
                                                   .arg(CloudEndpoints::statusText(result.status));
                co_return false;
            }
            const std::optional<QString> uid = result.uid ? result.uid : JwtHelper::uid(*result.idToken);
            // The uid is checked before the cache is touched, so a sign-in without one leaves the
            // three members as they were.
            if (!uid || uid->isEmpty()) {
                qCWarning(lcIdentity).noquote() << "[Sync] ❌ uid missing in response";
                co_return false;
            }
            m_idToken = result.idToken;
            m_uid = uid;
            m_expiresAt = QDateTime::currentDateTime().addSecs(result.expiresIn - kCacheMarginSeconds);
            // Saving the refresh token lets a later call succeed at the renewal step without
            // another trip through the back end.
            if (result.refreshToken)
                co_await m_tokens->saveRefreshToken(*result.refreshToken);
            if (!self)
                co_return false;
            qCInfo(lcIdentity).noquote() << "[Sync] ✅ Signed in as " + *m_uid;
            co_return true;
        } catch (const std::exception &e) {
            // Logging does not touch a member, but the error is of interest just while this object
            // still exists.
            if (self)
                qCWarning(lcIdentity).noquote() << "[Sync] ❌ Sign-in error: " + QString::fromUtf8(e.what());
            co_return false;
        }
    }

    // 4. The session token is an identity token already.
    const std::optional<QString> uid = JwtHelper::uid(*token);
    if (!uid || uid->isEmpty()) {
        qCWarning(lcIdentity).noquote() << "[Sync] ❌ Could not extract uid from Firebase ID token";
        co_return false;
    }
    // Kept no longer than the token itself lives ("exp"), so that a stale one is never reused.
    QDateTime expiresAt = QDateTime::currentDateTime().addSecs(kStoredIdTokenSeconds);
    // At 12:00 the limit starts as 12:55; an exp of 12:30 becomes 12:29 after the margin, and the
    // earlier time wins. Without a numeric exp the 12:55 stays. An exp already past gives a time
    // in the past, so the next call goes through the steps again.
    if (const auto payload = JwtHelper::payload(*token); payload && payload->value(QLatin1String("exp")).isDouble()) {
        const QDateTime exp = QDateTime::fromSecsSinceEpoch(qint64(payload->value(QLatin1String("exp")).toDouble()))
                                  .addSecs(-kCacheMarginSeconds);
        expiresAt = std::min(expiresAt, exp);
    }
    m_idToken = token;
    m_uid = uid;
    m_expiresAt = expiresAt;
    qCInfo(lcIdentity).noquote() << "[Sync] ✅ Using Firebase ID token for " + *uid;
    co_return true;
}
