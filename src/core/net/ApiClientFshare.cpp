// The Fshare members of ApiClient: configuration from the back end, sign-in, VIP download links and
// shared folder listings. Fshare requests are "external": they never carry the account token.

#include "core/net/ApiClient.h"

#include "core/l10n/FixedTexts.h"
#include "core/net/ApiExceptions.h"
#include "core/storage/PreferencesStore.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApiClient)

namespace {

// Preferences keys of the configuration cache.
const QString kAppKeyCache = QStringLiteral("fshare_app_key_cache");
const QString kUserAgentCache = QStringLiteral("fshare_user_agent_cache");
const QString kCachedAt = QStringLiteral("fshare_app_key_cached_at");
constexpr qint64 kCacheLifeMs = 24LL * 60 * 60 * 1000;

// Status codes with which the host refuses an account.
constexpr int kWrongAccountStatuses[] = {405, 424};
// The `code` of a download answer for a file protected by a password.
constexpr int kPasswordRequiredCode = 123;

const QString kWrongAccount = FixedTexts::fshareWrongAccount();
const QString kLoginFailed = FixedTexts::fshareLoginFailed();
const QString kPasswordRequired = QStringLiteral("fshare_password_required");
const QString kNoDownloadLink = FixedTexts::fshareNoDownloadLink();

QString nonEmptyText(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// An answer body for the log, with the session values left out.
QString withoutSessionValues(const QByteArray &body)
{
    const QJsonDocument json = QJsonDocument::fromJson(body);
    if (!json.isObject())
        return json.isArray() ? QString::fromUtf8(json.toJson(QJsonDocument::Compact))
                              : QString::fromUtf8(body.left(500));
    QJsonObject shown = json.object();
    shown.remove(QLatin1String("token"));
    shown.remove(QLatin1String("session_id"));
    return QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact));
}

} // namespace

QCoro::Task<ApiClient::FshareConfig> ApiClient::_getFshareConfig()
{
    QPointer<ApiClient> self(this);
    const FshareConfig fallback{m_settings.fshareFallbackAppKey, m_settings.fshareDefaultUserAgent};
    const QString defaultUserAgent = m_settings.fshareDefaultUserAgent;

    if (m_preferences) {
        const qint64 cachedAt = m_preferences->getInt(kCachedAt).value_or(0);
        const QString cachedKey = m_preferences->getString(kAppKeyCache).value_or(QString());
        if (QDateTime::currentMSecsSinceEpoch() - cachedAt < kCacheLifeMs && !cachedKey.isEmpty())
            co_return FshareConfig{cachedKey, m_preferences->getString(kUserAgentCache).value_or(defaultUserAgent)};
    }

    try {
        const HttpResponse response = co_await send(HttpRequest::make("GET", QStringLiteral("/fshareconfig")));
        const QJsonObject answer = response.json().toObject();
        const QString appKey = nonEmptyText(answer, QLatin1String("fshare_app_key"));
        QString userAgent = nonEmptyText(answer, QLatin1String("fshare_user_agent"));
        if (userAgent.isEmpty())
            userAgent = defaultUserAgent;
        if (appKey.isEmpty()) {
            qCDebug(lcApiClient).noquote() << "[ApiClient] getFshareConfig: no app key in the answer, using the fallback";
            co_return fallback;
        }
        if (self && self->m_preferences) {
            self->m_preferences->setString(kAppKeyCache, appKey);
            self->m_preferences->setString(kUserAgentCache, userAgent);
            self->m_preferences->setInt(kCachedAt, QDateTime::currentMSecsSinceEpoch());
        }
        co_return FshareConfig{appKey, userAgent};
    } catch (const std::exception &e) {
        qCDebug(lcApiClient).noquote() << "[ApiClient] getFshareConfig failed:" << e.what();
    }
    co_return fallback;
}

QCoro::Task<FshareSession> ApiClient::loginFshare(QString email, QString password)
{
    QPointer<ApiClient> self(this);
    const FshareConfig config = co_await _getFshareConfig();
    if (!self)
        throw ApiException(std::nullopt, kLoginFailed);
    qCDebug(lcApiClient).noquote() << "[ApiClient] Fshare login attempt: email=" + email
                                          + ", pwd_len=" + QString::number(password.size());

    auto request = HttpRequest::make("POST", m_settings.fshareApiBaseUrl + QStringLiteral("/api/user/login"));
    request->setJsonBody(QJsonObject{{QStringLiteral("app_key"), config.appKey},
                                     {QStringLiteral("user_email"), email},
                                     {QStringLiteral("password"), password}});
    request->setHeader("cache-control", "no-cache");
    request->setHeader("User-Agent", config.userAgent.toUtf8());

    HttpOutcome outcome = co_await m_http->fetch(request);
    if (const auto *failure = std::get_if<HttpFailure>(&outcome)) {
        const std::optional<int> status = failure->statusCode();
        qCDebug(lcApiClient).noquote()
            << "[ApiClient] Fshare login error: status=" + (status ? QString::number(*status) : QStringLiteral("null"))
                   + ", responseData=" + (failure->response ? withoutSessionValues(failure->response->body) : QString())
                   + ", message=" + failure->message;
        for (int refused : kWrongAccountStatuses) {
            if (status == refused)
                throw ApiException(status, kWrongAccount);
        }
        _unwrapError(*failure);
    }

    const HttpResponse &response = std::get<HttpResponse>(outcome);
    qCDebug(lcApiClient).noquote() << "[ApiClient] Fshare login response: " + withoutSessionValues(response.body);
    const QJsonValue json = response.json();
    const QJsonObject answer = json.toObject();
    const QString token = nonEmptyText(answer, QLatin1String("token"));
    const QString sessionId = nonEmptyText(answer, QLatin1String("session_id"));
    if (!token.isEmpty() && !sessionId.isEmpty())
        co_return FshareSession{sessionId, token};
    if (json.isObject()) {
        const QJsonValue message = answer.contains(QLatin1String("msg")) ? answer.value(QLatin1String("msg"))
                                                                          : answer.value(QLatin1String("message"));
        if (message.isString() && !message.toString().isEmpty())
            throw ApiException(response.statusCode, message.toString());
    }
    throw ApiException(response.statusCode, kLoginFailed);
}

QCoro::Task<QString> ApiClient::getFshareDownloadUrl(QString pageUrl, QString sessionId, QString token)
{
    auto request = HttpRequest::make("POST", m_settings.fshareApiBaseUrl + QStringLiteral("/api/session/download"));
    request->setJsonBody(QJsonObject{{QStringLiteral("zipflag"), 0},
                                     {QStringLiteral("url"), pageUrl},
                                     {QStringLiteral("password"), QString()},
                                     {QStringLiteral("token"), token}});
    request->setHeader("Content-Type", "application/json");
    // Always the program's own user agent, whatever the sign-in used.
    request->setHeader("User-Agent", m_settings.fshareDefaultUserAgent.toUtf8());
    request->setHeader("Cookie", "session_id=" + sessionId.toUtf8());

    const HttpResponse response = co_await send(request);
    const QJsonValue json = response.json();
    if (json.isObject()) {
        const QJsonObject answer = json.toObject();
        const QJsonValue code = answer.value(QLatin1String("code"));
        if (code.isDouble() && code.toDouble() == kPasswordRequiredCode)
            throw ApiException(response.statusCode, kPasswordRequired);
        const QString location = nonEmptyText(answer, QLatin1String("location"));
        if (!location.isEmpty())
            co_return location;
    }
    throw ApiException(response.statusCode, kNoDownloadLink);
}

QCoro::Task<QJsonArray> ApiClient::listFshareFiles(QString linkCode)
{
    auto request = HttpRequest::make("GET", m_settings.fshareWebBaseUrl + QStringLiteral("/api/v3/files/folder"));
    request->query = {{QStringLiteral("linkcode"), linkCode}, {QStringLiteral("per-page"), QStringLiteral("100")}};
    request->setHeader("User-Agent", m_settings.fshareDefaultUserAgent.toUtf8());
    const HttpResponse response = co_await send(request);
    const QJsonValue items = response.json().toObject().value(QLatin1String("items"));
    co_return items.isArray() ? items.toArray() : QJsonArray();
}
