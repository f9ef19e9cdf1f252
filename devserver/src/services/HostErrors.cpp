/*
 * Builds the JSON error bodies, the API key check and the file name to MIME type mapping that the
 * services share. The functions keep no state between requests, apart from one MIME database
 * object that is created on first use and then reused.
 */
#include "services/HostErrors.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMimeDatabase>

HttpResponse googleError(int status, const QString &message, const QString &statusWord)
{
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("error"),
                                                   QJsonObject{{QStringLiteral("code"), status},
                                                               {QStringLiteral("message"), message},
                                                               {QStringLiteral("status"), statusWord}}}});
}

// Message and status are each given twice, at the top level and in the form's own places, so a
// client may read either the "errors" list or the outer fields.
HttpResponse googleApiError(int status, const QString &message, const QString &reason, const QString &statusWord)
{
    const QJsonObject detail{{QStringLiteral("message"), message},
                             {QStringLiteral("domain"), QStringLiteral("global")},
                             {QStringLiteral("reason"), reason}};
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("error"),
                                                   QJsonObject{{QStringLiteral("code"), status},
                                                               {QStringLiteral("message"), message},
                                                               {QStringLiteral("errors"), QJsonArray{detail}},
                                                               {QStringLiteral("status"), statusWord}}}});
}

// An empty result means the key is right and the caller goes on; otherwise the caller returns the
// contained response as it is. An empty "key" value counts as missing and gives 403, not 400.
std::optional<HttpResponse> apiKeyRefusal(const HttpRequest &request, const QString &expectedKey)
{
    const QString key = request.queryValue(QStringLiteral("key"));
    if (key.isEmpty())
        return googleApiError(403,
                              QStringLiteral("Method doesn't allow unregistered callers (callers without established "
                                             "identity). Please use API Key or other form of API consumer identity to "
                                             "call this API."),
                              QStringLiteral("forbidden"), QStringLiteral("PERMISSION_DENIED"));
    if (key != expectedKey)
        return googleApiError(400, QStringLiteral("API key not valid. Please pass a valid API key."),
                              QStringLiteral("badRequest"), QStringLiteral("INVALID_ARGUMENT"));
    return std::nullopt;
}

QString mimeTypeOfName(const QString &name)
{
    // Matroska gets a fixed answer that does not depend on the MIME database installed on the
    // machine. Lowercasing makes "Film.MKV" match too.
    if (name.toLower().endsWith(QLatin1String(".mkv")))
        return QStringLiteral("video/x-matroska");
    static const QMimeDatabase mimes;
    // Matching by extension looks at the name alone, so the file need not exist and is never
    // opened.
    const QMimeType type = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
}
