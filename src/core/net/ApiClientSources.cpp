// The source operations of the back-end client: catalogue codes, the back end's index servers and
// the shared folders of Google Drive and OneDrive.

#include "core/net/ApiClient.h"
#include "core/net/Origins.h"

#include "core/models/JsonFieldReader.h"
#include "core/models/PostMeta.h"
#include "core/net/ApiAuthInterceptor.h"
#include "core/net/ApiExceptions.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcApiClient)

namespace {

// The list under `key` of an object body; an empty list for any other shape.
QJsonArray listUnder(const QJsonValue &body, QLatin1String key)
{
    return body.toObject().value(key).toArray();
}

} // namespace

QCoro::Task<PostMeta> ApiClient::resolveCode(QString code)
{
    // The code is one path segment: whatever it holds cannot reach another endpoint. A code of
    // dots alone would be read as a step up the path, and names no post.
    if (code == QLatin1String(".") || code == QLatin1String(".."))
        throw NotFoundException();
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(code));
    const HttpResponse response = co_await send(HttpRequest::make("GET", QStringLiteral("/meta/") + segment));
    const QJsonValue json = response.json();
    qCDebug(lcApiClient).noquote() << "[ApiClient] /meta/" + code + " response: " + QString::fromUtf8(response.body);
    if (!json.isObject())
        throw ApiException(std::nullopt, QStringLiteral("Unexpected response type: ") + JsonValues::kindName(json));
    auto meta = PostMeta::fromJson(json);
    if (!meta)
        throw ApiException(std::nullopt, meta.error());
    co_return std::move(meta).value();
}

QCoro::Task<ServerList> ApiClient::getServers()
{
    const HttpResponse response = co_await send(HttpRequest::make("GET", QStringLiteral("/servers")));
    const QJsonValue json = response.json();
    if (!json.isObject())
        throw ApiException(std::nullopt, QStringLiteral("Unexpected response type: ") + JsonValues::kindName(json));
    ServerList servers;
    const QJsonObject object = json.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        servers.insert(it.key(), JsonValues::textForm(it.value()));
    m_auth->setIndexServers(servers.values());
    co_return servers;
}

namespace {

// The address an index server's answer gives, in its order of preference: the redirect (a relative
// one taken from the server that answered), a JSON string, a text body, an object's url; or empty.
QString downloadAddressOf(const HttpResponse &response)
{
    const QByteArray location = response.header("location");
    if (!location.isEmpty())
        return response.url.resolved(QUrl(QString::fromUtf8(location))).toString();
    const QJsonValue json = response.json();
    if (json.isString())
        return json.toString();
    if (json.isUndefined())
        return QString::fromUtf8(response.body).trimmed();
    return json.toObject().value(QLatin1String("url")).toString();
}

} // namespace

QCoro::Task<QString> ApiClient::getDownloadUrl(QString path, QString serverBase)
{
    auto request = HttpRequest::make("GET", serverBase + QStringLiteral("/api/raw"));
    request->query = {{QStringLiteral("path"), path}};
    request->followRedirects = false;
    request->validateStatus = [](int status) { return status < 300 || status == 302; };
    const HttpResponse response = co_await send(request);

    const QString address = downloadAddressOf(response);
    if (address.isEmpty())
        throw ApiException(response.statusCode, QStringLiteral("No download URL in response"));
    // The address is played and downloaded as a file on the web: one that points anywhere else (a
    // file: address would name a file of this computer) is refused.
    if (!Origins::isWebAddress(QUrl(address)))
        throw ApiException(response.statusCode, QStringLiteral("The download address is not an http or https address"));
    co_return address;
}

QCoro::Task<QJsonArray> ApiClient::listFiles(QString path, QString serverBase)
{
    const IndexPage page = co_await listFilesPage(std::move(path), std::move(serverBase));
    co_return page.items;
}

QCoro::Task<IndexPage> ApiClient::listFilesPage(QString path, QString serverBase, std::optional<QString> skipToken)
{
    auto request = HttpRequest::make("GET", serverBase + QStringLiteral("/api"));
    request->query = {{QStringLiteral("path"), path}};
    if (skipToken)
        request->query.append({QStringLiteral("$skiptoken"), *skipToken});
    const HttpResponse response = co_await send(request);
    co_return IndexPage::fromBody(response.json());
}

QCoro::Task<QJsonArray> ApiClient::listGoogleDriveFiles(QString folderId, QString apiKey)
{
    // Quoted for the query language, so that an id read from a stored path cannot widen the query.
    QString quoted = folderId;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    auto request = HttpRequest::make("GET", m_settings.googleDriveApiBaseUrl + QStringLiteral("/drive/v3/files"));
    request->query = {{QStringLiteral("q"), QLatin1Char('\'') + quoted + QStringLiteral("' in parents and trashed = false")},
                      {QStringLiteral("key"), apiKey},
                      {QStringLiteral("fields"), QStringLiteral("files(id, name, size, mimeType)")},
                      {QStringLiteral("pageSize"), QStringLiteral("1000")}};
    const HttpResponse response = co_await send(request);
    co_return listUnder(response.json(), QLatin1String("files"));
}

QCoro::Task<QJsonArray> ApiClient::listOneDriveFiles(QString shareToken, std::optional<QString> itemId)
{
    // Both come from stored paths: each is one path segment, whatever it holds.
    // ("!" stays: the share and item ids use it, and it is no delimiter in a path.)
    auto segment = [](const QString &part) { return QString::fromLatin1(QUrl::toPercentEncoding(part, "!")); };
    const QString share = m_settings.graphApiBaseUrl + QStringLiteral("/v1.0/shares/") + segment(shareToken);
    const QString path = itemId ? share + QStringLiteral("/items/") + segment(*itemId) + QStringLiteral("/children")
                                : share + QStringLiteral("/root/children");
    const HttpResponse response = co_await send(HttpRequest::make("GET", path));
    co_return listUnder(response.json(), QLatin1String("value"));
}
