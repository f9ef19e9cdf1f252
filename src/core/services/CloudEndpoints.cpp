/*
 * Builds the addresses, requests and timestamps for the identity service and the document database
 * from the settings, and tells from a token's payload whether that identity service issued it.
 */
#include "core/services/CloudEndpoints.h"

#include "core/config/AppSettings.h"
#include "core/utils/JwtHelper.h"

#include <QUrl>

namespace CloudEndpoints {

QString identityUrl(const AppSettings &settings, const QString &endpoint)
{
    // The key is percent-encoded because a character such as & or + would otherwise change the
    // meaning of the query.
    return settings.identityBaseUrl + QLatin1Char('/') + endpoint + QStringLiteral("?key=")
        + QString::fromLatin1(QUrl::toPercentEncoding(settings.identityApiKey));
}

QString documentUrl(const AppSettings &settings, const QString &documentPath)
{
    return settings.documentsUrlPrefix() + documentPath;
}

std::shared_ptr<HttpRequest> request(const QByteArray &method, const QString &url,
                                     const std::optional<QString> &idToken)
{
    auto r = HttpRequest::make(method, url);
    r->validateStatus = [](int) { return true; };
    if (idToken)
        r->setHeader("Authorization", "Bearer " + idToken->toUtf8());
    return r;
}

QString utcTimestamp(const QDateTime &time)
{
    // The conversion to UTC must come before the Z is appended: 14:00 at +02:00 becomes
    // 12:00:00.000Z.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

bool isIdentityToken(const AppSettings &settings, const QString &token)
{
    const auto payload = JwtHelper::payload(token);
    if (!payload)
        return false;
    const QJsonValue issuer = payload->value(QLatin1String("iss"));
    // Every text starts with an empty prefix, so without the isEmpty test an unset prefix would
    // accept a token with any issuer text.
    return issuer.isString() && !settings.tokenIssuerPrefix.isEmpty()
        && issuer.toString().startsWith(settings.tokenIssuerPrefix);
}

QString statusText(FirebaseTokenStatus status)
{
    switch (status) {
    case FirebaseTokenStatus::success:
        return QStringLiteral("FirebaseTokenStatus.success");
    case FirebaseTokenStatus::invalidCredential:
        return QStringLiteral("FirebaseTokenStatus.invalidCredential");
    case FirebaseTokenStatus::transientError:
        break;
    }
    return QStringLiteral("FirebaseTokenStatus.transientError");
}

} // namespace CloudEndpoints
