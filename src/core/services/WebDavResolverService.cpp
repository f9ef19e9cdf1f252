#include "core/services/WebDavResolverService.h"

#include "core/l10n/FixedTexts.h"
#include "core/net/ApiExceptions.h"
#include "core/net/HttpClient.h"
#include "core/storage/TokenStorage.h"
#include "core/services/SourceRecords.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QXmlStreamReader>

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

// Housekeeping folders of common NAS systems (besides every name beginning with ".").
bool isHousekeeping(const QString &name)
{
    return name.startsWith(QLatin1Char('.')) || name == QLatin1String("@Recycle")
           || name == QLatin1String(".@__thumb") || name == QLatin1String(".@upload_cache");
}

// What one <response> of a multistatus answer says, gathered while the document streams by: the
// text of its first <href> and <getcontentlength>, and whether its first <resourcetype> holds a
// <collection>. Elements match by local name (any or no namespace prefix).
struct ResponseFields {
    int depth = 0; // of the <response> element
    QString href;
    QString length;
    bool isCollection = false;
    bool tooLong = false; // a field longer than any real one: the response is not used
    // The depth of the element whose text is being gathered, or -1.
    int hrefDepth = -1;
    int lengthDepth = -1;
    int resourceTypeDepth = -1;
    bool hrefSeen = false;
    bool lengthSeen = false;
    bool resourceTypeSeen = false;
};

// Real answers nest six or seven elements deep and carry short texts; anything far beyond is refused
// rather than read, so that the reader stays linear in its input and small in memory.
constexpr int kMaxXmlDepth = 64;
constexpr qsizetype kMaxFieldText = 16 * 1024;

void appendBounded(ResponseFields &response, QString &field, QStringView text)
{
    if (field.size() + text.size() > kMaxFieldText)
        response.tooLong = true;
    else
        field += text;
}

// Every <response> of the document, outermost first, in document order; one pass, no recursion.
QList<ResponseFields> readResponses(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QList<ResponseFields> done;
    QList<ResponseFields> open; // responses not yet closed, outermost first
    QList<qsizetype> order; // the place in `done` reserved for each open response
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > kMaxXmlDepth)
                throw XmlFormatError(QStringLiteral("elements nested more than %1 deep").arg(kMaxXmlDepth));
            const QStringView name = reader.name();
            for (ResponseFields &r : open) {
                if (name == u"href" && !r.hrefSeen) {
                    r.hrefSeen = true;
                    r.hrefDepth = depth;
                } else if (name == u"getcontentlength" && !r.lengthSeen) {
                    r.lengthSeen = true;
                    r.lengthDepth = depth;
                } else if (name == u"resourcetype" && !r.resourceTypeSeen) {
                    r.resourceTypeSeen = true;
                    r.resourceTypeDepth = depth;
                } else if (name == u"collection" && r.resourceTypeDepth >= 0) {
                    r.isCollection = true;
                }
            }
            if (name == u"response") {
                ResponseFields fields;
                fields.depth = depth;
                open.append(fields);
                order.append(done.size());
                done.append(ResponseFields{});
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            for (ResponseFields &r : open) {
                if (r.hrefDepth == depth)
                    r.hrefDepth = -1;
                if (r.lengthDepth == depth)
                    r.lengthDepth = -1;
                if (r.resourceTypeDepth == depth)
                    r.resourceTypeDepth = -1;
            }
            if (!open.isEmpty() && open.last().depth == depth) {
                done[order.takeLast()] = open.takeLast();
            }
            --depth;
            break;
        }
        case QXmlStreamReader::Characters:
            for (ResponseFields &r : open) {
                if (r.hrefDepth >= 0)
                    appendBounded(r, r.href, reader.text());
                if (r.lengthDepth >= 0)
                    appendBounded(r, r.length, reader.text());
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        throw XmlFormatError(QStringLiteral("%1 (line %2, column %3)")
                                 .arg(reader.errorString())
                                 .arg(reader.lineNumber())
                                 .arg(reader.columnNumber()));
    return done;
}

// The decoded server path of an `href`: an absolute path, or the path of a full address.
QString hrefPath(const QString &href)
{
    QString encoded = href;
    if (href.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || href.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        const QUrl url(href, QUrl::TolerantMode);
        encoded = url.path(QUrl::FullyEncoded);
        if (encoded.isEmpty())
            encoded = QStringLiteral("/");
    }
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

QString lastSegment(const QString &path)
{
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return segments.isEmpty() ? QString() : segments.last();
}

} // namespace

XmlFormatError::XmlFormatError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{
}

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
    return QStringLiteral("Basic ") + QString::fromLatin1((username + QLatin1Char(':') + password).toUtf8().toBase64());
}

QString WebDavResolverService::_stripTrailingSlash(const QString &path)
{
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        return path.chopped(1);
    return path;
}

QString WebDavResolverService::_serverOrigin(const QString &serverUrl)
{
    const QUrl url(serverUrl);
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
    const QByteArray encodedPath = QUrl::toPercentEncoding(serverPath, "/");
    return _serverOrigin(serverUrl) + QString::fromLatin1(encodedPath);
}

QCoro::Task<WebDavCredentials> WebDavResolverService::_requireCredentials()
{
    QPointer<TokenStorage> storage = m_storage;
    std::optional<WebDavCredentials> credentials;
    if (storage)
        credentials = co_await storage->getWebDavCredentials();
    if (!credentials)
        throw ApiException(std::nullopt, kNotConfigured);
    co_return *credentials;
}

QCoro::Task<WebDavPlayInfo> WebDavResolverService::playInfo(QString path)
{
    const WebDavCredentials credentials = co_await _requireCredentials();
    const QString serverPath = path.startsWith(QLatin1String("webdav:")) ? path.mid(7) : path;
    co_return WebDavPlayInfo{{{QStringLiteral("Authorization"), _basicAuthHeader(credentials.username, credentials.password)}},
                             urlOf(credentials.serverUrl, serverPath)};
}

QCoro::Task<WebDavFolder> WebDavResolverService::listFolder(QString path)
{
    QPointer<WebDavResolverService> self(this);
    const WebDavCredentials credentials = co_await _requireCredentials();
    if (!self)
        throw ApiException(std::nullopt, kClosed);
    path = _requestPath(credentials.serverUrl, path);

    auto request = HttpRequest::make("PROPFIND", urlOf(credentials.serverUrl, path));
    request->setHeader("Authorization", _basicAuthHeader(credentials.username, credentials.password).toUtf8());
    request->setHeader("Depth", "1");
    request->setHeader("Content-Type", "application/xml");
    // Credentials go to this server only: a redirect elsewhere is an answer, not a hop.
    request->followRedirects = false;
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
        default:
            throw ApiException(failure->statusCode(), failure->message.isEmpty() ? kConnectionError : failure->message);
        }
    }

    const HttpResponse &response = std::get<HttpResponse>(outcome);
    if (response.statusCode == kUnauthorized)
        throw ApiException(kUnauthorized, kWrongCredentials);
    if (response.statusCode != kMultiStatus) {
        qCDebug(lcWebDav).noquote() << "[WebDAV] PROPFIND" << path << "answered" << response.statusCode;
        throw ApiException(response.statusCode, FixedTexts::nasAnsweredWithError(response.statusCode));
    }
    if (response.body.isEmpty())
        co_return WebDavFolder{};
    try {
        co_return _parseMultistatus(response.body, path);
    } catch (const XmlFormatError &e) {
        qCDebug(lcWebDav).noquote() << "[WebDAV] PROPFIND" << path << "answered XML that cannot be read:" << e.message();
    }
    throw ApiException(kMultiStatus, FixedTexts::nasAnsweredWithError(kMultiStatus));
}

WebDavFolder WebDavResolverService::_parseMultistatus(const QByteArray &xml, const QString &requestedPath)
{
    const QList<ResponseFields> responses = readResponses(xml);
    const QString selfPath = _stripTrailingSlash(requestedPath);
    const QDateTime now = QDateTime::currentDateTime();

    WebDavFolder folder;
    for (const ResponseFields &response : responses) {
        if (!response.hrefSeen || response.tooLong)
            continue;
        const QString serverPath = _stripTrailingSlash(hrefPath(response.href.trimmed()));
        if (serverPath == selfPath)
            continue;
        const QString name = lastSegment(serverPath);
        if (name.isEmpty() || isHousekeeping(name))
            continue;

        const QString recordPath = QStringLiteral("webdav:") + serverPath;
        if (response.isCollection) {
            folder.groups.append(SourceRecords::folderGroup(name, recordPath, QString(), now));
            continue;
        }
        bool ok = false;
        const qint64 parsed = response.length.trimmed().toLongLong(&ok);
        const qint64 size = ok ? parsed : 0;
        if (auto file = SourceRecords::videoFile(name, recordPath, size, now))
            folder.files.append(std::move(*file));
    }
    SourceRecords::sortByName(folder.files);
    SourceRecords::sortByName(folder.groups);
    return folder;
}
