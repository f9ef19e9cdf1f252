#pragma once

#include "core/config/AppSettings.h"
#include "core/net/HttpTypes.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <optional>

class ApiClient;
class TokenStorage;
class FirebaseTokenService;
class SessionRefresh;
class HttpClient;

// The signed-in user as the document database knows them: an identity token and user id obtained
// from whatever session the sign-in left, cached until shortly before it expires. Never throws:
// failures are logged and answer false.
class CloudIdentity : public QObject {
    Q_OBJECT
public:
    CloudIdentity(AppSettings settings, ApiClient *api, TokenStorage *tokens, SessionRefresh *session,
                  FirebaseTokenService *exchange, QObject *parent = nullptr);

    // An identity token and user id are cached (and fresh); see the steps in the source.
    QCoro::Task<bool> ensureSignedIn();
    // Whether a session is stored (an expired one is renewed first).
    QCoro::Task<bool> isLoggedIn();
    // Forgets the cached token; the stored session is removed by the caller.
    void signOut();
    // Sends a request that carries the cached identity token. An answer of 401 means the service no
    // longer takes that token: it is dropped, and the request goes once more with a fresh one.
    QCoro::Task<HttpOutcome> send(HttpClient *http, std::shared_ptr<HttpRequest> request);

    bool hasSession() const { return m_idToken && m_uid; }
    std::optional<QString> idToken() const { return m_idToken; }
    std::optional<QString> uid() const { return m_uid; }

private:
    AppSettings m_settings;
    QPointer<ApiClient> m_api;
    QPointer<TokenStorage> m_tokens;
    QPointer<SessionRefresh> m_session;
    QPointer<FirebaseTokenService> m_exchange;
    std::optional<QString> m_idToken;
    std::optional<QString> m_uid;
    std::optional<QDateTime> m_expiresAt;
};
