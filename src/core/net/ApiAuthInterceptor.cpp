#include "core/net/ApiAuthInterceptor.h"

#include "core/net/ApiExceptions.h"
#include "core/net/Origins.h"
#include "core/net/SessionRefresh.h"
#include "core/storage/TokenStorage.h"

#include <QLoggingCategory>
#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcApiClient)

const QString ApiAuthInterceptor::noAuthFlag = QStringLiteral("no_auth");
const QString ApiAuthInterceptor::refreshedFlag = QStringLiteral("_refreshed");

namespace {
const QByteArray kAuthorization = "Authorization";
const QString kFirebaseTokenPath = QStringLiteral("/auth/firebase-token");

QByteArray bearer(const QString &token)
{
    return "Bearer " + token.toUtf8();
}
} // namespace

ApiAuthInterceptor::ApiAuthInterceptor(HttpClient *client, TokenStorage *storage, SessionRefresh *session,
                                       QStringList externalDomains)
    : m_client(client)
    , m_storage(storage)
    , m_session(session)
    , m_externalDomains(std::move(externalDomains))
{
}

bool ApiAuthInterceptor::isExternal(const QString &path) const
{
    for (const QString &domain : m_externalDomains) {
        if (!domain.isEmpty() && path.contains(domain))
            return true;
    }
    return false;
}

bool ApiAuthInterceptor::mayCarryToken(const QUrl &url) const
{
    if (!m_client || isExternal(url.toString()))
        return false;
    if (Origins::sameOrigin(url, QUrl(m_client->options().baseUrl)))
        return true;
    return std::any_of(m_indexServers.cbegin(), m_indexServers.cend(),
                       [&url](const QUrl &server) { return Origins::sameOrigin(url, server); });
}

void ApiAuthInterceptor::setIndexServers(const QStringList &baseUrls)
{
    m_indexServers.clear();
    for (const QString &base : baseUrls) {
        const QUrl url(base);
        if (url.isValid() && !url.host().isEmpty())
            m_indexServers.append(url);
    }
}

QCoro::Task<> ApiAuthInterceptor::onRequest(HttpRequest &request)
{
    if (request.flag(noAuthFlag) || !m_session || !m_client || !mayCarryToken(m_client->urlFor(request)))
        co_return;
    const std::optional<QString> token = co_await m_session->currentToken();
    if (token)
        request.setHeader(kAuthorization, bearer(*token));
}

QCoro::Task<HttpOutcome> ApiAuthInterceptor::onError(HttpFailure failure)
{
    const std::shared_ptr<HttpRequest> request = failure.request;
    if (!failure.response || failure.response->statusCode != 401 || !m_client
        || !mayCarryToken(m_client->urlFor(*request)))
        co_return failure;
    const QString path = request->path;
    qCDebug(lcApiClient).noquote() << "[ApiClient] 401 Unauthorized received on" << path;

    // Interceptor state lives in the client; when the client is gone there is nothing to retry with.
    auto gone = [this] { return !m_client || !m_storage || !m_session; };
    if (gone())
        co_return failure;

    bool clear = false;
    if (!request->flag(refreshedFlag)) {
        const std::optional<FirebaseTokenResult> renewed = co_await m_session->renew();
        if (gone())
            co_return failure;
        if (!renewed) {
            clear = true;
        } else {
            const FirebaseTokenResult &result = *renewed;
            switch (result.status) {
            case FirebaseTokenStatus::success: {
                request->setHeader(kAuthorization, bearer(*result.idToken));
                request->setFlag(refreshedFlag, true);
                qCDebug(lcApiClient).noquote() << "[ApiClient] 🔄 Refreshed ID token, retrying" << path;
                HttpOutcome retried = co_await m_client->fetch(request);
                if (std::holds_alternative<HttpResponse>(retried))
                    co_return retried;
                qCDebug(lcApiClient).noquote() << "[ApiClient] Retry after refresh failed:"
                                               << std::get<HttpFailure>(retried).message;
                if (gone())
                    co_return failure;
                clear = false;
                break;
            }
            case FirebaseTokenStatus::invalidCredential:
                clear = true;
                break;
            case FirebaseTokenStatus::transientError:
                clear = false;
                break;
            }
        }
    }

    // A refused refresh ends the session, except while asking for the identity-service token.
    if (clear && !path.contains(kFirebaseTokenPath)) {
        co_await m_storage->deleteToken();
        if (gone())
            co_return failure;
    }

    if (request->hasHeader(kAuthorization) && !request->flag(noAuthFlag)) {
        request->removeHeader(kAuthorization);
        request->setFlag(noAuthFlag, true);
        qCDebug(lcApiClient).noquote() << "[ApiClient] Retrying request without Authorization header:" << path;
        HttpOutcome retried = co_await m_client->fetch(request);
        if (std::holds_alternative<HttpResponse>(retried))
            co_return retried;
        qCDebug(lcApiClient).noquote() << "[ApiClient] Retry failed:" << std::get<HttpFailure>(retried).message;
    }

    HttpFailure unauthorized(HttpFailure::Kind::BadResponse, failure.message, request, failure.response);
    unauthorized.error = std::make_exception_ptr(UnauthorizedException());
    co_return unauthorized;
}
