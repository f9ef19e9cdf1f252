/*
 * Carries out account operations as coroutines over two services: the back end for one-time codes
 * and the identity service for passwords, registration and resets. Sign-in paths end by writing
 * the session token, the login origin and, where obtained, a refresh token to the token storage;
 * isNimbraUser() later reads that origin back. Identity calls go through postIdentity(), and
 * callers check the status themselves, most handing a refusal to _handleRestError(). Since the
 * service or its collaborators may be destroyed while a coroutine is suspended, several methods
 * test a QPointer to themselves after an await before they touch members again.
 */
#include "core/services/AuthService.h"

#include "core/l10n/FixedTexts.h"
#include "core/net/ApiClient.h"
#include "core/net/ApiExceptions.h"
#include "core/net/FirebaseTokenService.h"
#include "core/net/HttpClient.h"
#include "core/net/SessionRefresh.h"
#include "core/services/CloudEndpoints.h"
#include "core/services/DeviceIdService.h"
#include "core/services/ServiceError.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/JwtHelper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuth, "ciravo.auth")

namespace {

// These words are written to storage and compared by isNimbraUser(), so changing one would make
// origins stored earlier unrecognisable.
const QString kLoginOriginNimbra = QStringLiteral("nimbra");
const QString kLoginOriginFirebase = QStringLiteral("firebase");

// Treats a missing key and a value of another type alike, as no value; an empty string still
// counts as a value.
std::optional<QString> stringAt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

// The identity service's code word for a refused request.
QString codeFor(const QString &firstWord)
{
    static const QHash<QString, QString> codes{
        {QStringLiteral("INVALID_PASSWORD"), QStringLiteral("wrong-password")},
        {QStringLiteral("INVALID_LOGIN_CREDENTIALS"), QStringLiteral("invalid-credential")},
        {QStringLiteral("EMAIL_NOT_FOUND"), QStringLiteral("user-not-found")},
        {QStringLiteral("USER_DISABLED"), QStringLiteral("user-disabled")},
        {QStringLiteral("EMAIL_EXISTS"), QStringLiteral("email-already-in-use")},
        {QStringLiteral("INVALID_EMAIL"), QStringLiteral("invalid-email")},
        {QStringLiteral("WEAK_PASSWORD"), QStringLiteral("weak-password")},
        {QStringLiteral("OPERATION_NOT_ALLOWED"), QStringLiteral("operation-not-allowed")},
    };
    const auto it = codes.constFind(firstWord);
    if (it != codes.constEnd())
        return *it;
    // An unlisted word is only reshaped, so TOKEN_EXPIRED becomes token-expired and callers still
    // get a usable code.
    return firstWord.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

} // namespace

// m_what is built last, from the two members declared before it, so that what() can return a
// pointer that lives as long as the exception.
AuthException::AuthException(QString code, QString message)
    : m_code(std::move(code))
    , m_message(std::move(message))
    , m_what(toString().toUtf8())
{
}

QString AuthException::toString() const
{
    return QStringLiteral("AuthException(%1): %2").arg(m_code, m_message);
}

// The services passed in are held by QPointer and not owned; the HTTP client is a child of this
// object and goes with it.
AuthService::AuthService(AppSettings settings, ApiClient *api, TokenStorage *tokens, SessionRefresh *session,
                         DeviceIdService *deviceIds, FirebaseTokenService *exchange, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_api(api)
    , m_tokens(tokens)
    , m_session(session)
    , m_deviceIds(deviceIds)
    , m_exchange(exchange)
    , m_http(new HttpClient(HttpClientOptions{}, this))
{
}

AuthService::~AuthService() = default;

void AuthService::_handleRestError(const HttpResponse &response)
{
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    const QJsonValue error = document.object().value(QLatin1String("error"));
    if (document.isObject() && error.isObject()) {
        const QString message = error.toObject().value(QLatin1String("message")).toString();
        // The message may carry an explanation after the code word: "WEAK_PASSWORD : too short"
        // yields WEAK_PASSWORD, while the exception keeps the whole text.
        const QString first = message.section(QLatin1Char(' '), 0, 0);
        throw AuthException(codeFor(first), message);
    }
    // Reached when the body is not a JSON object with an error object inside, such as a proxy's
    // HTML page; the status code is then all there is to report.
    throw AuthException(QStringLiteral("unknown"), FixedTexts::systemError(response.statusCode));
}

// The arguments are taken by value because the coroutine's frame must own them across the
// suspension. The answer is returned whatever its status.
QCoro::Task<HttpResponse> AuthService::postIdentity(QString endpoint, QJsonObject body)
{
    auto request = CloudEndpoints::request("POST", CloudEndpoints::identityUrl(m_settings, endpoint));
    request->setJsonBody(body);
    co_return co_await m_http->send(request);
}

QCoro::Task<> AuthService::checkEmail(QString email)
{
    try {
        co_await m_api->checkEmail(email);
    } catch (const NotFoundException &) {
        throw EmailNotFoundException();
    }
}

QCoro::Task<QString> AuthService::login(QString email, QString otp)
{
    // Becomes null if the service is destroyed during an await; members must not be read after
    // that.
    QPointer<AuthService> self(this);
    try {
        const QString deviceId = co_await m_deviceIds->getDeviceId();
        if (!self)
            throw ServiceError(QStringLiteral("The account service was closed"));
        const QString token = co_await m_api->verifyOtp(email, otp, deviceId);
        if (!self)
            throw ServiceError(QStringLiteral("The account service was closed"));
        co_await m_tokens->saveToken(token);
        co_await m_tokens->saveLoginOrigin(kLoginOriginNimbra);
        // Runs once the session is stored, and catches its own standard exceptions, so a failed
        // bootstrap does not undo the sign-in.
        co_await _bootstrapRefreshToken();
        co_return token;
    } catch (const UnauthorizedException &) {
        throw OtpInvalidException();
    }
}

QCoro::Task<> AuthService::_bootstrapRefreshToken()
{
    QPointer<AuthService> self(this);
    try {
        const QString custom = co_await m_api->getFirebaseToken();
        // Either object may have gone during the await; the session then simply stays without a
        // refresh token.
        if (!self || !m_exchange)
            co_return;
        const FirebaseTokenResult result = co_await m_exchange->signInWithFirebaseCustomToken(custom);
        if (!self || !m_tokens)
            co_return;
        if (result.status == FirebaseTokenStatus::success) {
            co_await m_tokens->saveRefreshToken(result.refreshToken.value_or(QString()));
            qCInfo(lcAuth).noquote() << "[AuthService] ✅ Refresh token bootstrapped for OTP session";
        } else {
            qCWarning(lcAuth).noquote() << "[AuthService] ⚠️ Refresh token bootstrap failed ("
                    + CloudEndpoints::statusText(result.status) + QLatin1Char(')');
        }
    } catch (const std::exception &e) {
        qCWarning(lcAuth).noquote() << "[AuthService] ⚠️ Refresh token bootstrap error: " + QString::fromUtf8(e.what());
    }
}

QCoro::Task<QString> AuthService::loginWithFirebase(QString email, QString password)
{
    const QJsonObject request{{QStringLiteral("email"), email},
                              {QStringLiteral("password"), password},
                              {QStringLiteral("returnSecureToken"), true}};
    const HttpResponse response = co_await postIdentity(QStringLiteral("v1/accounts:signInWithPassword"), request);
    // _handleRestError() always throws, so the code below runs only for a 200 answer.
    if (response.statusCode != 200)
        _handleRestError(response);
    const QJsonObject body = response.json().toObject();
    const std::optional<QString> idToken = stringAt(body, QStringLiteral("idToken"));
    // Checked before anything is saved, so an answer without a token leaves the storage as it was.
    if (!idToken)
        throw ServiceError(FixedTexts::identityTokenUnavailable());
    co_await m_tokens->saveToken(*idToken);
    co_await m_tokens->saveLoginOrigin(kLoginOriginFirebase);
    if (const auto refresh = stringAt(body, QStringLiteral("refreshToken")))
        co_await m_tokens->saveRefreshToken(*refresh);
    co_return *idToken;
}

// Works in four steps: create the account, set the display name, write the profile document, store
// the tokens. Once the account exists, exceptions in the two middle steps are only logged, because
// failing there would report an error for a registration that has taken place.
QCoro::Task<QString> AuthService::registerWithFirebase(QString email, QString password, QString displayName)
{
    QPointer<AuthService> self(this);
    const QJsonObject request{{QStringLiteral("email"), email},
                              {QStringLiteral("password"), password},
                              {QStringLiteral("returnSecureToken"), true}};
    const HttpResponse response = co_await postIdentity(QStringLiteral("v1/accounts:signUp"), request);
    if (response.statusCode != 200)
        _handleRestError(response);
    const QJsonObject body = response.json().toObject();
    std::optional<QString> idToken = stringAt(body, QStringLiteral("idToken"));
    std::optional<QString> refreshToken = stringAt(body, QStringLiteral("refreshToken"));
    const std::optional<QString> uid = stringAt(body, QStringLiteral("localId"));
    // The uid is as necessary as the token, since it names the profile document.
    if (!idToken || !uid)
        throw ServiceError(FixedTexts::registrationWithoutToken());

    if (!displayName.isEmpty()) {
        try {
            const QJsonObject update{{QStringLiteral("idToken"), *idToken},
                                     {QStringLiteral("displayName"), displayName},
                                     {QStringLiteral("returnSecureToken"), true}};
            const HttpResponse updated = co_await postIdentity(QStringLiteral("v1/accounts:update"), update);
            if (updated.statusCode == 200) {
                const QJsonObject answer = updated.json().toObject();
                // The update may issue new tokens. They replace those from the sign-up, so the
                // profile request and the storage get the latest; a token absent from the answer
                // keeps its earlier value.
                if (const auto t = stringAt(answer, QStringLiteral("idToken")))
                    idToken = t;
                if (const auto t = stringAt(answer, QStringLiteral("refreshToken")))
                    refreshToken = t;
            }
        } catch (const std::exception &e) {
            qCWarning(lcAuth).noquote() << "[AuthService] Failed to update displayName: " + QString::fromUtf8(e.what());
        }
    }
    if (!self)
        throw ServiceError(QStringLiteral("The account service was closed"));

    try {
        auto request = CloudEndpoints::request("PATCH", CloudEndpoints::documentUrl(m_settings, QStringLiteral("users/") + *uid),
                                               idToken);
        // Firestore wraps each value in an object naming its type, hence the stringValue level.
        request->setJsonBody(QJsonObject{
            {QStringLiteral("fields"),
             QJsonObject{{QStringLiteral("email"), QJsonObject{{QStringLiteral("stringValue"), email}}},
                         {QStringLiteral("displayName"), QJsonObject{{QStringLiteral("stringValue"), displayName}}}}}});
        co_await m_http->send(request);
    } catch (const std::exception &e) {
        qCWarning(lcAuth).noquote() << "[AuthService] Failed to save user profile to Firestore: " + QString::fromUtf8(e.what());
    }
    if (!self)
        throw ServiceError(QStringLiteral("The account service was closed"));

    co_await m_tokens->saveToken(*idToken);
    co_await m_tokens->saveLoginOrigin(kLoginOriginFirebase);
    if (refreshToken)
        co_await m_tokens->saveRefreshToken(*refreshToken);
    co_return *idToken;
}

QCoro::Task<> AuthService::sendPasswordResetEmail(QString email)
{
    // The same endpoint sends several kinds of mail; requestType selects the password reset.
    const QJsonObject request{{QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET")},
                              {QStringLiteral("email"), email}};
    const HttpResponse response = co_await postIdentity(QStringLiteral("v1/accounts:sendOobCode"), request);
    if (response.statusCode != 200)
        _handleRestError(response);
    qCInfo(lcAuth).noquote() << "[AuthService] Password reset email sent to " + email;
}

// Tells only whether the session yields a token; the token itself is not examined here.
QCoro::Task<bool> AuthService::isLoggedIn()
{
    const std::optional<QString> token = co_await m_session->currentToken();
    co_return token.has_value();
}

QCoro::Task<bool> AuthService::isNimbraUser()
{
    QPointer<AuthService> self(this);
    const std::optional<QString> origin = co_await m_tokens->getLoginOrigin();
    // A stored origin settles the question without looking at the token.
    if (origin)
        co_return *origin == kLoginOriginNimbra;
    if (!self)
        co_return false;
    const std::optional<QString> token = co_await m_session->currentToken();
    if (!token)
        co_return false;
    const std::optional<QString> uid = JwtHelper::uid(*token);
    // With no origin stored, the form of the uid decides: one containing '@' counts as a back-end
    // account, one like "k3Xv9" does not.
    co_return uid && uid->contains(QLatin1Char('@'));
}

// Removes the remote data first and the local token last, because the remote requests need the
// token. Remote failures that are caught are logged and do not stop the later steps, so the user
// is still signed out locally.
QCoro::Task<> AuthService::deleteAccount()
{
    QPointer<AuthService> self(this);
    std::optional<QString> token = co_await m_session->currentToken();
    if (!self)
        co_return;
    // m_session is tested again because it may have been destroyed while currentToken() was
    // awaited.
    if (token && !CloudEndpoints::isIdentityToken(m_settings, *token) && m_session) {
        // A back-end session cannot act on the cloud documents or the identity account; the
        // refresh token of the session gives the identity token that can.
        const std::optional<FirebaseTokenResult> renewed = co_await m_session->renew();
        // If the renewal brings no identity token, the original one is kept and the deletions are
        // still attempted with it.
        if (renewed && renewed->status == FirebaseTokenStatus::success && renewed->idToken)
            token = renewed->idToken;
        if (!self)
            co_return;
    }
    if (token) {
        const std::optional<QString> uid = JwtHelper::uid(*token);
        if (uid) {
            try {
                // Both paths are listed because deleting a Firestore document leaves the documents
                // beneath it in place. They go before the identity account, whose token authorises
                // these requests.
                const QStringList paths{QStringLiteral("users/%1/apps/ciravo").arg(*uid), QStringLiteral("users/%1").arg(*uid)};
                for (const QString &path : paths) {
                    co_await m_http->send(
                        CloudEndpoints::request("DELETE", CloudEndpoints::documentUrl(m_settings, path), token));
                    if (!self)
                        co_return;
                }
            } catch (const std::exception &e) {
                qCWarning(lcAuth).noquote() << "[AuthService] Failed to clean up user Firestore data: " + QString::fromUtf8(e.what());
            }
        }
        if (!self)
            co_return;
        try {
            const QJsonObject request{{QStringLiteral("idToken"), *token}};
            const HttpResponse response = co_await postIdentity(QStringLiteral("v1/accounts:delete"), request);
            if (response.statusCode != 200)
                qCWarning(lcAuth).noquote() << "[AuthService] Failed to delete Firebase Auth account via REST";
        } catch (const std::exception &e) {
            qCWarning(lcAuth).noquote() << "[AuthService] Error deleting Firebase account: " + QString::fromUtf8(e.what());
        }
        if (!self)
            co_return;
    }
    // Also reached when there was no token to begin with, which skips the remote steps.
    co_await m_tokens->deleteToken();
}
