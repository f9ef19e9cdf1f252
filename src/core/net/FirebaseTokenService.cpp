/*
 * Trades a custom token or a refresh token for an identity token over HTTP and maps what comes
 * back to a status the caller can act on. Both public coroutines build a POST with
 * identityRequest, pass it to exchange, and then read the JSON object it yields under the field
 * names of their own endpoint. exchange makes the first decision between a credential that was
 * refused and a failure that may pass; the callers add only the check that the needed tokens are
 * present.
 */
#include "core/net/FirebaseTokenService.h"

#include "core/config/AppSettings.h"
#include "core/net/HttpClient.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>
#include <variant>

Q_LOGGING_CATEGORY(lcFirebaseToken, "ciravo.firebasetoken")

namespace {

// The text form of a value read as a whole number; 3600 when it is missing or not a number.
int parseExpiresIn(const QJsonValue &value)
{
    if (value.isString()) {
        bool ok = false;
        // toInt rejects text with a fraction and values beyond int, so "1800" gives 1800 while
        // "1800.5" falls back to 3600.
        const int n = value.toString().toInt(&ok);
        return ok ? n : 3600;
    }
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Only a number without a fraction passes: 1800.0 survives the round trip through int,
        // 1800.5 comes back as 1800 and ends in the fallback.
        if (d == static_cast<double>(static_cast<int>(d)))
            return static_cast<int>(d);
    }
    return 3600;
}

// A missing key, a null and a number all give nullopt; an empty string counts as present.
std::optional<QString> stringAt(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

// Only 400, 401 and 403 blame the credential. Everything else that is not 200, such as 429 or 503,
// counts as passing trouble.
FirebaseTokenStatus statusForRefusal(int status)
{
    return (status == 400 || status == 401 || status == 403) ? FirebaseTokenStatus::invalidCredential
                                                             : FirebaseTokenStatus::transientError;
}

// An answer's body for the log, with the secret that was sent cut out should the service echo it.
QString bodyForLog(const QByteArray &body, const QString &secret)
{
    QString text = QString::fromUtf8(body);
    // Replacing an empty string would insert the marker between all the characters of the text.
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("<redacted>"));
    return text;
}

std::shared_ptr<HttpRequest> identityRequest(const QString &url, std::chrono::milliseconds limit)
{
    auto request = HttpRequest::make("POST", url);
    // Without this a refusal would come back as an HttpFailure, and exchange would take it for a
    // network error instead of reading its status and body.
    request->validateStatus = [](int) { return true; }; // every status is read below
    // HttpClient starts this clock only for a value above zero, so a limit of zero means no
    // overall limit.
    request->totalTimeout = limit;
    return request;
}

// Sends one exchange: the object of a 200 answer, or the failed status (after a log line that
// begins with `what`).
QCoro::Task<std::variant<QJsonObject, FirebaseTokenStatus>> exchange(HttpClient *http,
                                                                     std::shared_ptr<HttpRequest> request,
                                                                     QString what, QString sentSecret)
{
    const HttpOutcome outcome = co_await http->fetch(request);
    if (const auto *failure = std::get_if<HttpFailure>(&outcome)) {
        qCWarning(lcFirebaseToken).noquote() << "[FirebaseToken] ❌" << what + QStringLiteral(" network error:")
                                             << failure->message;
        co_return FirebaseTokenStatus::transientError;
    }
    const HttpResponse &response = std::get<HttpResponse>(outcome);
    // Stricter than the usual 2xx: a 204, for example, has no object to read and ends as
    // transientError.
    if (response.statusCode != 200) {
        qCWarning(lcFirebaseToken).noquote()
            << "[FirebaseToken] ❌" << what + QStringLiteral(" failed %1:").arg(response.statusCode)
            << bodyForLog(response.body, sentSecret);
        co_return statusForRefusal(response.statusCode);
    }
    const QJsonValue json = response.json();
    if (!json.isObject()) {
        qCWarning(lcFirebaseToken).noquote()
            << "[FirebaseToken] ❌" << what + QStringLiteral(" network error: the answer is not a JSON object");
        co_return FirebaseTokenStatus::transientError;
    }
    co_return json.toObject();
}

// Leaves the tokens and uid unset, so a caller never gets part of an answer along with a failed
// status.
FirebaseTokenResult failed(FirebaseTokenStatus status)
{
    FirebaseTokenResult result;
    result.status = status;
    return result;
}

} // namespace

FirebaseTokenService::FirebaseTokenService(const AppSettings &settings, QObject *parent,
                                           std::chrono::milliseconds limit)
    : QObject(parent)
    , m_signInUrl(settings.identityBaseUrl + QStringLiteral("/v1/accounts:signInWithCustomToken?key=")
                  + QString::fromLatin1(QUrl::toPercentEncoding(settings.identityApiKey)))
    , m_tokenUrl(settings.secureTokenBaseUrl + QStringLiteral("/v1/token?key=")
                 + QString::fromLatin1(QUrl::toPercentEncoding(settings.identityApiKey)))
    , m_limit(limit)
    , m_http(new HttpClient(HttpClientOptions{}, this))
{
}

FirebaseTokenService::~FirebaseTokenService() = default;

QCoro::Task<FirebaseTokenResult> FirebaseTokenService::signInWithFirebaseCustomToken(QString customToken)
{
    auto request = identityRequest(m_signInUrl, m_limit);
    request->setJsonBody(QJsonObject{{QStringLiteral("token"), customToken},
                                     {QStringLiteral("returnSecureToken"), true}});
    // From here on only the answer and the coroutine's own copy of the token are used, no member
    // of the service.
    const auto answer = co_await exchange(m_http, request, QStringLiteral("Custom token sign-in"), customToken);
    if (const auto *status = std::get_if<FirebaseTokenStatus>(&answer))
        co_return failed(*status);
    const QJsonObject &data = std::get<QJsonObject>(answer);
    FirebaseTokenResult result;
    result.idToken = stringAt(data, "idToken");
    result.refreshToken = stringAt(data, "refreshToken");
    // Both tokens are required here, because there is no earlier refresh token to fall back on.
    if (!result.idToken || !result.refreshToken)
        co_return failed(FirebaseTokenStatus::transientError);
    result.status = FirebaseTokenStatus::success;
    result.uid = stringAt(data, "localId");
    result.expiresIn = parseExpiresIn(data.value(QLatin1String("expiresIn")));
    co_return result;
}

QCoro::Task<FirebaseTokenResult> FirebaseTokenService::mintIdTokenFromRefreshToken(QString refreshToken)
{
    auto request = identityRequest(m_tokenUrl, m_limit);
    request->setFormBody({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                          {QStringLiteral("refresh_token"), refreshToken}});
    const auto answer = co_await exchange(m_http, request, QStringLiteral("Refresh exchange"), refreshToken);
    if (const auto *status = std::get_if<FirebaseTokenStatus>(&answer))
        co_return failed(*status);
    const QJsonObject &data = std::get<QJsonObject>(answer);
    FirebaseTokenResult result;
    result.idToken = stringAt(data, "id_token");
    if (!result.idToken)
        co_return failed(FirebaseTokenStatus::transientError);
    result.status = FirebaseTokenStatus::success;
    result.uid = stringAt(data, "user_id");
    // The answer may leave out the refresh token; the one just used is then handed back, so a
    // successful result has one in either case.
    result.refreshToken = stringAt(data, "refresh_token").value_or(refreshToken);
    result.expiresIn = parseExpiresIn(data.value(QLatin1String("expires_in")));
    co_return result;
}
