#pragma once

#include "core/net/FirebaseTokenService.h"
#include "core/utils/OneShot.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class TokenStorage;

// The one owner of renewing the user's session: the stored refresh token is traded at the identity
// service for a new identity token, and the new pair is stored. Callers that ask while an exchange
// is under way share its outcome instead of starting another. The token store only stores.
class SessionRefresh : public QObject {
    Q_OBJECT
public:
    SessionRefresh(TokenStorage *tokens, FirebaseTokenService *exchange, QObject *parent = nullptr);

    // The exchange's outcome (on success the new tokens are already stored), or none when there is
    // no refresh token to trade.
    QCoro::Task<std::optional<FirebaseTokenResult>> renew();

    // The session token, renewed first when it has expired (or cannot be read). A renewal the
    // identity service could not answer keeps the old token; a refused one, or a missing refresh
    // token, ends the session and gives none.
    QCoro::Task<std::optional<QString>> currentToken();

private:
    QCoro::Task<std::optional<FirebaseTokenResult>> exchange();

    QPointer<TokenStorage> m_tokens;
    QPointer<FirebaseTokenService> m_exchange;
    std::optional<OneShot<std::optional<FirebaseTokenResult>>> m_running;
};
