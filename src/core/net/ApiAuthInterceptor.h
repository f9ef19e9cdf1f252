#pragma once

#include "core/net/HttpClient.h"

#include <QPointer>
#include <QStringList>

class TokenStorage;
class SessionRefresh;

// The back-end client's pair of steps: the session token on every back-end request, and the
// answer to a 401 (refresh once and retry, then retry without a token). External requests are left
// alone by both. The flags live on the request object, so one request is re-sent at most twice.
class ApiAuthInterceptor : public HttpInterceptor {
public:
    static const QString noAuthFlag; // "no_auth": send without the session token
    static const QString refreshedFlag; // "_refreshed": already retried after a refresh

    ApiAuthInterceptor(HttpClient *client, TokenStorage *storage, SessionRefresh *session,
                       QStringList externalDomains);

    bool isExternal(const QString &path) const;

    QCoro::Task<> onRequest(HttpRequest &request) override;
    QCoro::Task<HttpOutcome> onError(HttpFailure failure) override;

private:
    QPointer<HttpClient> m_client;
    QPointer<TokenStorage> m_storage;
    QPointer<SessionRefresh> m_session;
    QStringList m_externalDomains;
};
