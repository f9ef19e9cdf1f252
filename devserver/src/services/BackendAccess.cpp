/*
 * Works out who sent a request from its bearer token, and builds the 401 answer for callers that
 * are turned away. The token is tried as a session token first and then as an ID token; if neither
 * holds, the caller is Refused, which is kept apart from Anonymous.
 */
#include "services/BackendAccess.h"

#include <QJsonObject>

BackendCaller BackendCaller::of(const HttpRequest &request, const Context &context)
{
    BackendCaller caller;
    const QString token = request.bearerToken();
    // An Authorization header that holds no bearer token does not count as anonymous; it goes on
    // to the checks below.
    if (token.isEmpty() && request.header("authorization").isEmpty())
        return caller;
    QJsonObject claims;
    if (context.tokens->verify(TokenService::Kind::Session, token, &claims) == TokenService::Check::Valid) {
        caller.state = State::User;
        caller.email = claims.value(QStringLiteral("email")).toString();
        // uid stays empty for a session token, so code that needs it must find the account by
        // e-mail.
        return caller;
    }
    if (context.tokens->verify(TokenService::Kind::Id, token, &claims) == TokenService::Check::Valid) {
        const auto user = context.accounts->byUid(claims.value(QStringLiteral("user_id")).toString());
        // A valid ID token is not enough: its account must still exist and be enabled, or the
        // caller ends up Refused.
        if (user && !user->disabled) {
            caller.state = State::User;
            caller.email = user->email;
            caller.uid = user->uid;
            return caller;
        }
    }
    caller.state = State::Refused;
    return caller;
}

HttpResponse backendUnauthorized(const QString &why)
{
    return HttpResponse::json(401, QJsonObject{{QStringLiteral("error"), QStringLiteral("unauthorized")},
                                               {QStringLiteral("message"), why}});
}
