#pragma once

#include "core/net/HttpClient.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class TokenStorage;
class SessionRefresh;

// The back-end client's pair of steps: the session token on every back-end request, and the
// answer to a 401 (refresh once and retry, then retry without a token). The token goes to the back
// end and to the index servers it lists, nowhere else: external services and any other address (a
// file host, wherever a stored or answered address points) are left alone by both. The flags live
// on the request object, so one request is re-sent at most twice.
class ApiAuthInterceptor : public HttpInterceptor {
public:
    static const QString noAuthFlag; // "no_auth": send without the session token
    static const QString refreshedFlag; // "_refreshed": already retried after a refresh

    ApiAuthInterceptor(HttpClient *client, TokenStorage *storage, SessionRefresh *session,
                       QStringList externalDomains);

    bool isExternal(const QString &path) const;
    // Whether a request to this address may carry the session token: the back end's origin or a
    // listed index server's, and not an external service.
    bool mayCarryToken(const QUrl &url) const;
    // The index servers the back end listed (their base addresses); each new list replaces the last.
    void setIndexServers(const QStringList &baseUrls);

    QCoro::Task<> onRequest(HttpRequest &request) override;
    QCoro::Task<HttpOutcome> onError(HttpFailure failure) override;

private:
    QPointer<HttpClient> m_client;
    QPointer<TokenStorage> m_storage;
    QPointer<SessionRefresh> m_session;
    QStringList m_externalDomains;
    QList<QUrl> m_indexServers;
};
