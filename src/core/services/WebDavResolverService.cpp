/*
 * Lists WebDAV folders and builds play addresses, both from credentials asked of the storage on
 * each call. listFolder() settles the path, sends a PROPFIND, turns transport failures and
 * unexpected statuses into ApiException, and hands a 207 body to _parseMultistatus(), which makes
 * sorted records of the entries. playInfo() sends nothing to the server: it only joins the address
 * and the header. The "webdav:" prefix put on record paths here is the one playInfo() takes off
 * again.
 */
#include "core/services/WebDavResolverService.h"

#include "core/l10n/FixedTexts.h"
#include "core/net/ApiExceptions.h"
#include "core/net/HttpClient.h"
#include "core/storage/TokenStorage.h"
#include "core/services/SourceRecords.h"
#include "core/services/WebDavMultistatus.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcWebDav, "ciravo.webdav")

namespace {

// A NAS on the home network answers quickly or not at all.
constexpr std::chrono::seconds kConnectTimeout{8};
constexpr std::chrono::seconds kReceiveTimeout{20};

const QString kUnreachable = FixedTexts::nasUnreachable();
const QString kConnectionError = FixedTexts::nasConnectionError();
const QString kClosed = QStringLiteral("The client was closed");
const QString kWrongCredentials = FixedTexts::webdavWrongAccount();

constexpr int kMultiStatus = 207;
// A folder of some hundred thousand entries; no real listing comes near.
constexpr qint64 kMaxListingBytes = 64 * 1024 * 1024;
constexpr int kUnauthorized = 401;

} // namespace

const QString WebDavResolverService::kNotConfigured = FixedTexts::webdavNotConfigured();

WebDavResolverService::WebDavResolverService(TokenStorage *storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_http(new HttpClient(HttpClientOptions{{}, {}, kConnectTimeout, kReceiveTimeout}, this))
{
}

WebDavResolverService::~WebDavResolverService() = default;

QString WebDavResolverService::_basicAuthHeader(const QString &username, const QString &password)
{
    // User "a" with password "b" gives "a:b", whose Base64 form is "YTpi", so the header reads
    // "Basic YTpi".
    return QStringLiteral("Basic ") + QString::fromLatin1((username + QLatin1Char(':') + password).toUtf8().toBase64());
}

QString WebDavResolverService::_stripTrailingSlash(const QString &path)
{
    return WebDavMultistatus::stripTrailingSlash(path);
}

QString WebDavResolverService::_serverOrigin(const QString &serverUrl)
{
    const QUrl url(serverUrl);
    // Text without a scheme or host comes back unchanged: "nas:5005" parses as scheme "nas" with
    // no host.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return serverUrl;
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

QString WebDavResolverService::_requestPath(const QString &serverUrl, const QString &path)
{
    if (!path.isEmpty() && path != QLatin1String("/"))
        return path;
    const QUrl url(serverUrl);
    const QString base = url.isValid() ? _stripTrailingSlash(url.path()) : QString();
    return base.isEmpty() || base == QLatin1String("/") ? QStringLiteral("/") : base + QLatin1Char('/');
}

QString WebDavResolverService::urlOf(const QString &serverUrl, const QString &serverPath)
{
    // Keeping "/" out of the encoding preserves the segments: "/My Films/50%.mkv" becomes
    // "/My%20Films/50%25.mkv". The path must arrive decoded, or its "%" signs are encoded a second
    // time.
    const QByteArray encodedPath = QUrl::toPercentEncoding(serverPath, "/");
    return _serverOrigin(serverUrl) + QString::fromLatin1(encodedPath);
}

QCoro::Task<WebDavCredentials> WebDavResolverService::_requireCredentials()
{
    QPointer<TokenStorage> storage = m_storage;
    std::optional<WebDavCredentials> credentials;
    if (storage)
        credentials = co_await storage->getWebDavCredentials();
    // A storage that is already gone leaves the optional empty too, so it ends in the same
    // exception as no stored server.
    if (!credentials)
        throw ApiException(std::nullopt, kNotConfigured);
    co_return *credentials;
}

QCoro::Task<WebDavPlayInfo> WebDavResolverService::playInfo(QString path)
{
    // From here on only locals and static functions are used; code that touches a member after
    // this await would need the self check of listFolder().
    const WebDavCredentials credentials = co_await _requireCredentials();
    const QString serverPath = path.startsWith(QLatin1String("webdav:")) ? path.mid(7) : path;
    co_return WebDavPlayInfo{{{QStringLiteral("Authorization"), _basicAuthHeader(credentials.username, credentials.password)}},
                             urlOf(credentials.serverUrl, serverPath)};
}

QCoro::Task<WebDavFolder> WebDavResolverService::listFolder(QString path)
{
    // The service can be destroyed during either await below, so self is checked after each one
    // before the coroutine goes on; m_http in particular must not be reached through a dead
    // object.
    QPointer<WebDavResolverService> self(this);
    const WebDavCredentials credentials = co_await _requireCredentials();
    if (!self)
        throw ApiException(std::nullopt, kClosed);
    // The settled path serves both the request and the parser, which needs it to recognise the
    // folder's own entry and leave it out.
    path = _requestPath(credentials.serverUrl, path);

    auto request = HttpRequest::make("PROPFIND", urlOf(credentials.serverUrl, path));
    request->setHeader("Authorization", _basicAuthHeader(credentials.username, credentials.password).toUtf8());
    // Depth 1 asks for the folder itself and its direct children, not the whole tree.
    request->setHeader("Depth", "1");
    request->setHeader("Content-Type", "application/xml");
    // Credentials go to this server only: a redirect elsewhere is an answer, not a hop.
    request->followRedirects = false;
    // Statuses below 500 count as answers, so that 401 and an unfollowed redirect get to the
    // status checks further down.
    request->validateStatus = [](int status) { return status < 500; };
    request->maxBodyBytes = kMaxListingBytes;

    HttpOutcome outcome = co_await m_http->fetch(request);
    if (!self)
        throw ApiException(std::nullopt, kClosed);
    if (const auto *failure = std::get_if<HttpFailure>(&outcome)) {
        qCDebug(lcWebDav).noquote() << "[WebDAV] PROPFIND" << path << "failed:" << failure->message;
        switch (failure->kind) {
        case HttpFailure::Kind::ConnectTimeout:
        case HttpFailure::Kind::Connection:
            throw ApiException(std::nullopt, kUnreachable);
        // Other failures keep their own status code and message; the general text stands in only
        // when the message is empty.
        default:
            throw ApiException(failure->statusCode(), failure->message.isEmpty() ? kConnectionError : failure->message);
        }
    }

    const HttpResponse &response = std::get<HttpResponse>(outcome);
    if (response.statusCode == kUnauthorized)
        throw ApiException(kUnauthorized, kWrongCredentials);
    // Even a 200 is refused here: only 207 carries the multistatus document the parser expects.
    if (response.statusCode != kMultiStatus) {
        qCDebug(lcWebDav).noquote() << "[WebDAV] PROPFIND" << path << "answered" << response.statusCode;
        throw ApiException(response.statusCode, FixedTexts::nasAnsweredWithError(response.statusCode));
    }
    // An empty 207 body counts as an empty folder; the XML reader would report it as a premature
    // end of the document.
    if (response.body.isEmpty())
        co_return WebDavFolder{};
    try {
        co_return _parseMultistatus(response.body, path);
    } catch (const XmlFormatError &e) {
        qCDebug(lcWebDav).noquote() << "[WebDAV] PROPFIND" << path << "answered XML that cannot be read:" << e.message();
    }
    // Reached only after unreadable XML, so the exception carries 207 although the status itself
    // was the expected one.
    throw ApiException(kMultiStatus, FixedTexts::nasAnsweredWithError(kMultiStatus));
}

WebDavFolder WebDavResolverService::_parseMultistatus(const QByteArray &xml, const QString &requestedPath)
{
    // Taken once, so that all records of one listing get the same time.
    const QDateTime now = QDateTime::currentDateTime();
    WebDavFolder folder;
    for (const WebDavMultistatus::Entry &entry : WebDavMultistatus::read(xml, requestedPath)) {
        const QString recordPath = QStringLiteral("webdav:") + entry.serverPath;
        // Collections become groups; a file for which videoFile() gives no record is left out of
        // the folder.
        if (entry.isCollection)
            folder.groups.append(SourceRecords::folderGroup(entry.name, recordPath, QString(), now));
        else if (auto file = SourceRecords::videoFile(entry.name, recordPath, entry.size, now))
            folder.files.append(std::move(*file));
    }
    // Entries arrive in document order, which depends on the server, so both lists are sorted
    // before they are returned.
    SourceRecords::sortByName(folder.files);
    SourceRecords::sortByName(folder.groups);
    return folder;
}
