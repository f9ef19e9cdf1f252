#include "core/net/ApiClient.h"

#include "core/config/AppSettings.h"
#include "core/net/ApiAuthInterceptor.h"
#include "core/models/JsonFieldReader.h"
#include "core/models/TmdbResult.h"
#include "core/net/ApiExceptions.h"
#include "core/storage/PreferencesStore.h"
#include "core/storage/TokenStorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcApiClient, "ciravo.apiclient")

const QString ApiClient::appName = QStringLiteral("ciravo");
const QString ApiClient::buildNumber = QStringLiteral("100");

namespace {

const QString kLanguage = QStringLiteral("vi");

// The metadata record of an answer that must be a JSON object.
TmdbResult tmdbResultOf(const QJsonValue &json)
{
    if (!json.isObject())
        throw ApiException(std::nullopt, QStringLiteral("Unexpected TMDB response: ") + JsonValues::kindName(json));
    auto result = TmdbResult::fromJson(json);
    if (!result)
        throw ApiException(std::nullopt, QStringLiteral("Unexpected TMDB response: ") + result.error());
    return std::move(result).value();
}

} // namespace

HttpClient *ApiClient::_buildDio(const AppSettings &settings, TokenStorage *storage, SessionRefresh *session,
                                 QObject *parent, std::shared_ptr<ApiAuthInterceptor> *interceptor)
{
    HttpClientOptions options;
    options.baseUrl = settings.backendBaseUrl;
    options.defaultHeaders = {{"Content-Type", "application/json"}};
    options.connectTimeout = kServiceConnectTimeout;
    options.receiveTimeout = kServiceReceiveTimeout;
    auto *client = new HttpClient(options, parent);
    *interceptor = std::make_shared<ApiAuthInterceptor>(client, storage, session, settings.externalApiDomains);
    client->addInterceptor(*interceptor);
    return client;
}

ApiClient::ApiClient(const AppSettings &settings, TokenStorage *storage, SessionRefresh *session,
                     PreferencesStore *preferences, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_storage(storage)
    , m_http(_buildDio(settings, storage, session, this, &m_auth))
    , m_preferences(preferences)
{
}

ApiClient::~ApiClient() = default;

bool ApiClient::isExternal(const QString &path) const
{
    return m_auth->isExternal(path);
}

void ApiClient::_unwrapError(const HttpFailure &failure)
{
    if (failure.error) {
        try {
            std::rethrow_exception(failure.error);
        } catch (const UnauthorizedException &) {
            throw UnauthorizedException();
        } catch (...) {
        }
    }
    const std::optional<int> status = failure.statusCode();
    if (status == 404)
        throw NotFoundException();
    throw ApiException::transportFailure(status, failure.message.isEmpty() ? QStringLiteral("Unknown error")
                                                                            : failure.message);
}

QCoro::Task<HttpResponse> ApiClient::send(std::shared_ptr<HttpRequest> request)
{
    HttpOutcome outcome = co_await m_http->fetch(std::move(request));
    if (const auto *failure = std::get_if<HttpFailure>(&outcome))
        _unwrapError(*failure);
    co_return std::get<HttpResponse>(std::move(outcome));
}

QCoro::Task<QString> ApiClient::getFirebaseToken()
{
    const HttpResponse response = co_await send(HttpRequest::make("POST", QStringLiteral("/auth/firebase-token")));
    const QJsonValue token = response.json().toObject().value(QLatin1String("firebase_token"));
    if (!token.isString())
        throw ApiException(response.statusCode, QStringLiteral("No firebase_token in response"));
    co_return token.toString();
}

QCoro::Task<> ApiClient::checkEmail(QString email)
{
    auto request = HttpRequest::make("POST", QStringLiteral("/auth/check-email"));
    request->setJsonBody(QJsonObject{{QStringLiteral("email"), email}});
    co_await send(request);
}

QCoro::Task<QString> ApiClient::verifyOtp(QString email, QString otp, QString deviceId)
{
    auto request = HttpRequest::make("POST", QStringLiteral("/auth/verify-otp"));
    request->setJsonBody(QJsonObject{{QStringLiteral("email"), email},
                                     {QStringLiteral("otp"), otp},
                                     {QStringLiteral("device_id"), deviceId},
                                     {QStringLiteral("app"), appName},
                                     {QStringLiteral("version"), buildNumber}});
    const HttpResponse response = co_await send(request);
    const QJsonValue token = response.json().toObject().value(QLatin1String("token"));
    if (!token.isString() || token.toString().isEmpty())
        throw ApiException(response.statusCode, QStringLiteral("No token in OTP response"));
    co_return token.toString();
}

QCoro::Task<QJsonObject> ApiClient::verifyDevice(QString deviceId)
{
    auto request = HttpRequest::make("GET", QStringLiteral("/verify-device"));
    request->query = {{QStringLiteral("app"), appName},
                      {QStringLiteral("version"), buildNumber},
                      {QStringLiteral("device_id"), deviceId}};
    const HttpResponse response = co_await send(request);
    const QJsonValue json = response.json();
    if (!json.isObject())
        throw ApiException(response.statusCode, QStringLiteral("Unexpected verify-device response"));
    co_return json.toObject();
}

QCoro::Task<TmdbResult> ApiClient::resolveTmdbById(int id, QString mediaType)
{
    auto request = HttpRequest::make("GET", QStringLiteral("/tmdb/%1/%2").arg(mediaType).arg(id));
    request->query = {{QStringLiteral("language"), kLanguage}};
    const HttpResponse response = co_await send(request);
    co_return tmdbResultOf(response.json());
}

QCoro::Task<TmdbResult> ApiClient::resolveTmdbFilename(QString filename)
{
    auto request = HttpRequest::make("GET", QStringLiteral("/tmdb/resolve-filename"));
    request->query = {{QStringLiteral("filename"), filename}, {QStringLiteral("language"), kLanguage}};
    const HttpResponse response = co_await send(request);
    const QJsonValue json = response.json();
    qCDebug(lcApiClient).noquote() << "[ApiClient] /tmdb/resolve-filename response:"
                                   << QString::fromUtf8(QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    TmdbResult result = tmdbResultOf(json);
    if (result.title.trimmed().isEmpty() && !result.id)
        throw NotFoundException();
    co_return result;
}
