/*
 * Answers account requests: password sign-in, sign-up, profile update, password reset, deletion,
 * custom-token sign-in and refresh-token exchange. The accounts:* requests pass through withKey(),
 * which checks the API key and parses the JSON body before calling the handler; the token exchange
 * does both itself because it also takes form bodies. Users and refresh tokens live in the
 * context's accounts object, and ID and custom tokens are verified by its tokens object. The
 * service itself keeps two switches and a per-email count of failed sign-ins, which decides when
 * an address is locked out.
 */
#include "services/IdentityService.h"

#include "core/Crypto.h"
#include "core/Log.h"
#include "services/HostErrors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Five failures inside one window lock the address; the fifth is still answered as a wrong
// password, and the sixth attempt is the first to be refused.
constexpr int kMaxFailures = 5;
constexpr int kFailureWindowSeconds = 10 * 60;

// The identity service's error form: {"error": {"code", "message", "errors": [...]}}.
HttpResponse identityError(int status, const QString &message)
{
    const QJsonObject detail{{QStringLiteral("message"), message},
                             {QStringLiteral("domain"), QStringLiteral("global")},
                             {QStringLiteral("reason"), QStringLiteral("invalid")}};
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("error"),
                                                   QJsonObject{{QStringLiteral("code"), status},
                                                               {QStringLiteral("message"), message},
                                                               {QStringLiteral("errors"), QJsonArray{detail}}}}});
}

bool isValidEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return pattern.match(email).hasMatch();
}

} // namespace

IdentityService::IdentityService(Context *context)
    : m_context(context)
{
    const QJsonObject identity = context->section(QStringLiteral("identity"));
    // Both switches are on when the configuration leaves them out.
    m_signUpEnabled = identity.value(QStringLiteral("signUpEnabled")).toBool(true);
    m_enumerationProtection = identity.value(QStringLiteral("emailEnumerationProtection")).toBool(true);
    for (const QJsonValue &v : identity.value(QStringLiteral("users")).toArray()) {
        const QJsonObject u = v.toObject();
        // Seeding writes into the shared accounts object, so the context must already hold it when
        // this service is constructed.
        context->accounts->seed(u.value(QStringLiteral("email")).toString(),
                                u.value(QStringLiteral("password")).toString(),
                                u.value(QStringLiteral("displayName")).toString(),
                                u.value(QStringLiteral("disabled")).toBool(false),
                                u.value(QStringLiteral("uid")).toString());
    }
}

QJsonObject IdentityService::options() const
{
    return {{QStringLiteral("signUpEnabled"), m_signUpEnabled},
            {QStringLiteral("emailEnumerationProtection"), m_enumerationProtection}};
}

void IdentityService::addRoutes(Router &router)
{
    // The table maps the word after "accounts:" to a member function; adding an endpoint that
    // takes a JSON body needs only a new row here.
    const QList<QPair<QString, Handler>> endpoints{
        {QStringLiteral("signInWithPassword"), &IdentityService::signInWithPassword},
        {QStringLiteral("signUp"), &IdentityService::signUp},
        {QStringLiteral("update"), &IdentityService::update},
        {QStringLiteral("sendOobCode"), &IdentityService::sendOobCode},
        {QStringLiteral("delete"), &IdentityService::deleteAccount},
        {QStringLiteral("signInWithCustomToken"), &IdentityService::signInWithCustomToken},
    };
    for (const auto &[name, handler] : endpoints) {
        // The init-capture copies the pointer out of the structured binding, which C++17 does not
        // let a lambda capture by name. The copy also outlives the local table, as the route
        // needs.
        router.add("POST", QStringLiteral("/identity/v1/accounts:") + name,
                   [this, handler = handler](const HttpRequest &r, const Router::Params &) { return withKey(r, handler); });
    }
    // Bound directly and not through withKey(), which would refuse a form-encoded body.
    router.add("POST", QStringLiteral("/securetoken/v1/token"), this, &IdentityService::exchangeRefreshToken);
}

HttpResponse IdentityService::withKey(const HttpRequest &request, Handler handler)
{
    // The key comes first, so a request with both a bad key and a broken body is told about the
    // key.
    if (const auto refused = apiKeyRefusal(request, m_context->deployment.identityApiKey))
        return *refused;
    QJsonObject body;
    if (!request.jsonBody(&body))
        return googleError(400, QStringLiteral("Invalid JSON payload received. The body must be a JSON object."),
                           QStringLiteral("INVALID_ARGUMENT"));
    return (this->*handler)(body);
}

QString IdentityService::expiresIn() const
{
    // The lifetime is sent as a string of seconds, "3600" and not 3600 for one hour, and follows
    // the ID token's lifetime wherever it is used.
    return QString::number(m_context->tokens->lifetimeSeconds(TokenService::Kind::Id));
}

bool IdentityService::tooManyAttempts(const QString &email) const
{
    // Emails are lowercased here, in noteFailure() and on removal; all three must agree, or
    // changing the case of a letter would start a separate count. The window is fixed and starts
    // at the first failure: with failures at minutes 0, 1, 2, 3 and 4, attempts are refused until
    // minute 10, not minute 14.
    const auto it = m_failures.find(email.toLower());
    return it != m_failures.end() && it->count >= kMaxFailures
           && it->windowStart.secsTo(QDateTime::currentDateTimeUtc()) < kFailureWindowSeconds;
}

void IdentityService::noteFailure(const QString &email)
{
    // operator[] creates a missing entry with an invalid start time, which the next test treats
    // like a finished window. The >= here complements the < in tooManyAttempts(): at exactly 600
    // seconds the lock is over and the next failure starts again at 1.
    Failures &f = m_failures[email.toLower()];
    if (!f.windowStart.isValid() || f.windowStart.secsTo(QDateTime::currentDateTimeUtc()) >= kFailureWindowSeconds)
        f = {0, QDateTime::currentDateTimeUtc()};
    ++f.count;
}

HttpResponse IdentityService::signInWithPassword(const QJsonObject &body)
{
    const QString email = body.value(QStringLiteral("email")).toString().trimmed();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (email.isEmpty() || !isValidEmail(email))
        return identityError(400, QStringLiteral("INVALID_EMAIL"));
    if (password.isEmpty())
        return identityError(400, QStringLiteral("MISSING_PASSWORD"));
    // Checked before the password, so even the right one is refused during a lockout. Refused
    // attempts are not counted and do not lengthen the window.
    if (tooManyAttempts(email))
        return identityError(400, QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been "
                                                 "temporarily disabled due to many failed login attempts. You can "
                                                 "immediately restore it by resetting your password or you can try "
                                                 "again later."));
    const auto user = m_context->accounts->byEmail(email);
    if (!user) {
        // Unknown addresses are counted as well, so they lock just like real ones and the lockout
        // does not reveal which accounts exist.
        noteFailure(email);
        return identityError(400, m_enumerationProtection ? QStringLiteral("INVALID_LOGIN_CREDENTIALS")
                                                          : QStringLiteral("EMAIL_NOT_FOUND"));
    }
    // An account with no password hash cannot sign in this way and is answered as if the password
    // were wrong.
    if (user->passwordHash.isEmpty() || !Crypto::verifyPassword(password, user->passwordHash)) {
        noteFailure(email);
        return identityError(400, m_enumerationProtection ? QStringLiteral("INVALID_LOGIN_CREDENTIALS")
                                                          : QStringLiteral("INVALID_PASSWORD"));
    }
    // Tested only after the password matched, so a caller who does not know it never learns that
    // the account is disabled. The failure count is left as it was in this case.
    if (user->disabled)
        return identityError(400, QStringLiteral("USER_DISABLED"));
    // A successful sign-in clears the count, so earlier mistakes do not add to later ones.
    m_failures.remove(email.toLower());
    qCInfo(lcIdentity).noquote() << QStringLiteral("[identity] %1 signed in with a password").arg(user->email);
    return HttpResponse::json(200, QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("identitytoolkit#VerifyPasswordResponse")},
        {QStringLiteral("localId"), user->uid},
        {QStringLiteral("email"), user->email},
        {QStringLiteral("displayName"), user->displayName},
        {QStringLiteral("idToken"), m_context->accounts->idToken(*user, QStringLiteral("password"))},
        {QStringLiteral("registered"), true},
        {QStringLiteral("refreshToken"), m_context->accounts->newRefreshToken(*user, QStringLiteral("password"))},
        {QStringLiteral("expiresIn"), expiresIn()},
    });
}

HttpResponse IdentityService::signUp(const QJsonObject &body)
{
    if (!m_signUpEnabled)
        return identityError(400, QStringLiteral("OPERATION_NOT_ALLOWED : Password sign-in is disabled for this project."));
    const QString email = body.value(QStringLiteral("email")).toString().trimmed();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (email.isEmpty())
        return identityError(400, QStringLiteral("MISSING_EMAIL"));
    if (!isValidEmail(email))
        return identityError(400, QStringLiteral("INVALID_EMAIL"));
    if (password.isEmpty())
        return identityError(400, QStringLiteral("MISSING_PASSWORD"));
    // The length is counted in UTF-16 units: "abcde" is refused and "abcdef" accepted.
    if (password.size() < 6)
        return identityError(400, QStringLiteral("WEAK_PASSWORD : Password should be at least 6 characters"));
    // Checked ahead of create() so that a taken address gets its own error word; any failure of
    // create() itself is reported as a 500.
    if (m_context->accounts->byEmail(email))
        return identityError(400, QStringLiteral("EMAIL_EXISTS"));
    const auto created = m_context->accounts->create(email, password, QString(), QStringLiteral("password"));
    if (!created)
        return identityError(500, QStringLiteral("INTERNAL_ERROR"));
    const IdentityUser &user = *created;
    qCInfo(lcIdentity).noquote() << QStringLiteral("[identity] new account %1 (%2)").arg(user.email, user.uid);
    return HttpResponse::json(200, QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("identitytoolkit#SignupNewUserResponse")},
        {QStringLiteral("idToken"), m_context->accounts->idToken(user, QStringLiteral("password"))},
        {QStringLiteral("email"), user.email},
        {QStringLiteral("refreshToken"), m_context->accounts->newRefreshToken(user, QStringLiteral("password"))},
        {QStringLiteral("expiresIn"), expiresIn()},
        {QStringLiteral("localId"), user.uid},
    });
}

HttpResponse IdentityService::update(const QJsonObject &body)
{
    // The account to change is taken from the verified token's claims, never from the body, so a
    // caller can only update the account it is signed in to.
    QJsonObject claims;
    if (m_context->tokens->verify(TokenService::Kind::Id, body.value(QStringLiteral("idToken")).toString(), &claims)
        != TokenService::Check::Valid)
        return identityError(400, QStringLiteral("INVALID_ID_TOKEN"));
    auto user = m_context->accounts->byUid(claims.value(QStringLiteral("user_id")).toString());
    if (!user)
        return identityError(400, QStringLiteral("USER_NOT_FOUND"));
    if (user->disabled)
        return identityError(400, QStringLiteral("USER_DISABLED"));
    // Presence is tested, not content: leaving the field out keeps the name, while sending ""
    // clears it. The name is set on user as well as stored, because the answer below is built from
    // user.
    if (body.contains(QStringLiteral("displayName"))) {
        user->displayName = body.value(QStringLiteral("displayName")).toString();
        m_context->accounts->setDisplayName(user->uid, user->displayName);
    }
    // New tokens keep the provider of the old one, so a custom-token session stays "custom" after
    // an update. "password" is the fallback when the claim is absent.
    const QString provider = claims.value(QStringLiteral("firebase")).toObject()
                                 .value(QStringLiteral("sign_in_provider")).toString(QStringLiteral("password"));
    QJsonObject answer{
        {QStringLiteral("kind"), QStringLiteral("identitytoolkit#SetAccountInfoResponse")},
        {QStringLiteral("localId"), user->uid},
        {QStringLiteral("email"), user->email},
        {QStringLiteral("displayName"), user->displayName},
        {QStringLiteral("providerUserInfo"),
         QJsonArray{QJsonObject{{QStringLiteral("providerId"), QStringLiteral("password")},
                                {QStringLiteral("federatedId"), user->email},
                                {QStringLiteral("email"), user->email},
                                {QStringLiteral("displayName"), user->displayName}}}},
        {QStringLiteral("emailVerified"), false},
    };
    if (body.value(QStringLiteral("returnSecureToken")).toBool(false)) {
        answer.insert(QStringLiteral("idToken"), m_context->accounts->idToken(*user, provider));
        answer.insert(QStringLiteral("refreshToken"), m_context->accounts->newRefreshToken(*user, provider));
        answer.insert(QStringLiteral("expiresIn"), expiresIn());
    }
    return HttpResponse::json(200, answer);
}

HttpResponse IdentityService::sendOobCode(const QJsonObject &body)
{
    const QString type = body.value(QStringLiteral("requestType")).toString();
    if (type != QLatin1String("PASSWORD_RESET"))
        return identityError(400, QStringLiteral("INVALID_REQ_TYPE : Unsupported request parameters."));
    const QString email = body.value(QStringLiteral("email")).toString().trimmed();
    if (email.isEmpty())
        return identityError(400, QStringLiteral("MISSING_EMAIL"));
    if (!isValidEmail(email))
        return identityError(400, QStringLiteral("INVALID_EMAIL"));
    const auto user = m_context->accounts->byEmail(email);
    // With enumeration protection on, an unknown address falls through to the same 200 answer as a
    // known one; only the log line differs.
    if (!user && !m_enumerationProtection)
        return identityError(400, QStringLiteral("EMAIL_NOT_FOUND"));
    if (user)
        qCInfo(lcIdentity).noquote() << QStringLiteral("[identity] password reset mail sent to %1").arg(email);
    return HttpResponse::json(200, QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("identitytoolkit#GetOobConfirmationCodeResponse")},
        {QStringLiteral("email"), email},
    });
}

HttpResponse IdentityService::deleteAccount(const QJsonObject &body)
{
    QJsonObject claims;
    if (m_context->tokens->verify(TokenService::Kind::Id, body.value(QStringLiteral("idToken")).toString(), &claims)
        != TokenService::Check::Valid)
        return identityError(400, QStringLiteral("INVALID_ID_TOKEN"));
    // As in update(), the verified token alone decides which account is meant.
    const auto user = m_context->accounts->byUid(claims.value(QStringLiteral("user_id")).toString());
    if (!user)
        return identityError(400, QStringLiteral("USER_NOT_FOUND"));
    m_context->accounts->remove(user->uid);
    qCInfo(lcIdentity).noquote() << QStringLiteral("[identity] account %1 deleted").arg(user->uid);
    return HttpResponse::json(200, QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("identitytoolkit#DeleteAccountResponse")}});
}

HttpResponse IdentityService::signInWithCustomToken(const QJsonObject &body)
{
    QJsonObject claims;
    const QString token = body.value(QStringLiteral("token")).toString();
    if (token.isEmpty())
        return identityError(400, QStringLiteral("MISSING_CUSTOM_TOKEN"));
    if (m_context->tokens->verify(TokenService::Kind::Custom, token, &claims) != TokenService::Check::Valid)
        return identityError(400, QStringLiteral("INVALID_CUSTOM_TOKEN : The custom token format is incorrect. "
                                                 "Please check the documentation."));
    const QString uid = claims.value(QStringLiteral("uid")).toString();
    // A uid of 128 characters is accepted and one of 129 refused.
    if (uid.isEmpty() || uid.size() > 128)
        return identityError(400, QStringLiteral("INVALID_CUSTOM_TOKEN"));
    auto user = m_context->accounts->byUid(uid);
    // Must be recorded before create() fills user, or "isNewUser" would always be false.
    const bool isNew = !user;
    if (!user) // a custom token may name a user the service has not seen: it is created on sign-in
        user = m_context->accounts->create(QString(), QString(), QString(), QStringLiteral("custom"), uid);
    if (!user)
        return identityError(500, QStringLiteral("INTERNAL_ERROR"));
    // Matters for accounts that already existed: a valid custom token does not get a disabled user
    // in.
    if (user->disabled)
        return identityError(400, QStringLiteral("USER_DISABLED"));
    return HttpResponse::json(200, QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("identitytoolkit#VerifyCustomTokenResponse")},
        {QStringLiteral("idToken"), m_context->accounts->idToken(*user, QStringLiteral("custom"))},
        {QStringLiteral("refreshToken"), m_context->accounts->newRefreshToken(*user, QStringLiteral("custom"))},
        {QStringLiteral("expiresIn"), expiresIn()},
        {QStringLiteral("localId"), user->uid},
        {QStringLiteral("isNewUser"), isNew},
    });
}

HttpResponse IdentityService::exchangeRefreshToken(const HttpRequest &request)
{
    if (const auto refused = apiKeyRefusal(request, m_context->deployment.identityApiKey))
        return *refused;
    QString grantType, refreshToken;
    QJsonObject json;
    // JSON is tried first and anything that does not parse as a JSON object is read as a form.
    // Missing fields come out empty either way, so the checks below serve both.
    if (request.jsonBody(&json)) {
        grantType = json.value(QStringLiteral("grant_type")).toString();
        refreshToken = json.value(QStringLiteral("refresh_token")).toString();
    } else {
        const QUrlQuery form = request.formBody();
        grantType = form.queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded);
        refreshToken = form.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyDecoded);
    }
    if (grantType.isEmpty())
        return identityError(400, QStringLiteral("MISSING_GRANT_TYPE"));
    if (grantType != QLatin1String("refresh_token"))
        return identityError(400, QStringLiteral("INVALID_GRANT_TYPE"));
    if (refreshToken.isEmpty())
        return identityError(400, QStringLiteral("MISSING_REFRESH_TOKEN"));
    QString uid, provider;
    // Fills uid and provider for a valid token; the provider is carried into the new ID token, so
    // a refresh does not change how the user is shown to have signed in.
    switch (m_context->accounts->checkRefreshToken(refreshToken, &uid, &provider)) {
    case IdentityAccounts::RefreshCheck::Unknown:
        return identityError(400, QStringLiteral("INVALID_REFRESH_TOKEN"));
    case IdentityAccounts::RefreshCheck::Expired:
        return identityError(400, QStringLiteral("TOKEN_EXPIRED"));
    case IdentityAccounts::RefreshCheck::Valid:
        break;
    }
    // The account is looked up again on each exchange, so deleting or disabling it stops its
    // refresh tokens from yielding new ID tokens.
    const auto user = m_context->accounts->byUid(uid);
    if (!user)
        return identityError(400, QStringLiteral("USER_NOT_FOUND"));
    if (user->disabled)
        return identityError(400, QStringLiteral("USER_DISABLED"));
    const QString idToken = m_context->accounts->idToken(*user, provider);
    // The same ID token is given under both names, and the caller's refresh token is handed back
    // unchanged, so it can be used again.
    return HttpResponse::json(200, QJsonObject{
        {QStringLiteral("access_token"), idToken},
        {QStringLiteral("expires_in"), expiresIn()},
        {QStringLiteral("token_type"), QStringLiteral("Bearer")},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("id_token"), idToken},
        {QStringLiteral("user_id"), user->uid},
        {QStringLiteral("project_id"), m_context->deployment.cloudProjectId},
    });
}
