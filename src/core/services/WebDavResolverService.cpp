#include "core/services/WebDavResolverService.h"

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

const QString kUnreachable =
    QStringLiteral("Không thể kết nối NAS. Vui lòng đảm bảo thiết bị đang cùng mạng với NAS.");
const QString kConnectionError = QStringLiteral("Lỗi kết nối NAS.");
const QString kClosed = QStringLiteral("The client was closed");
const QString kWrongCredentials = QStringLiteral("Sai tài khoản hoặc mật khẩu WebDAV.");

constexpr int kMultiStatus = 207;
constexpr int kUnauthorized = 401;

// Housekeeping folders of common NAS systems (besides every name beginning with ".").
bool isHousekeeping(const QString &name)
{
    return name.startsWith(QLatin1Char('.')) || name == QLatin1String("@Recycle")
           || name == QLatin1String(".@__thumb") || name == QLatin1String(".@upload_cache");
}

// The elements of a multistatus answer that matter, by local name (any or no namespace prefix).
struct XmlElement {
    QString name;
    QString text; // every text and character-data node below it, in document order
    QList<XmlElement> children;

    const XmlElement *firstDescendant(QStringView localName) const
    {
        for (const XmlElement &child : children) {
            if (child.name == localName)
                return &child;
            if (const XmlElement *found = child.firstDescendant(localName))
                return found;
        }
        return nullptr;
    }
    // Every element of this name below this one (outermost first, in document order), including
    // ones nested in each other.
    void collect(QStringView localName, QList<const XmlElement *> &out) const
    {
        for (const XmlElement &child : children) {
            if (child.name == localName)
                out.append(&child);
            child.collect(localName, out);
        }
    }
};

XmlElement parseDocument(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    XmlElement root;
    QList<XmlElement *> open{&root};
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            XmlElement &parent = *open.last();
            parent.children.append(XmlElement{reader.name().toString(), {}, {}});
            open.append(&parent.children.last());
            break;
        }
        case QXmlStreamReader::EndElement:
            open.removeLast();
            break;
        case QXmlStreamReader::Characters:
            for (XmlElement *element : std::as_const(open))
                element->text += reader.text();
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
    return root;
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

const QString WebDavResolverService::kNotConfigured =
    QStringLiteral("Chưa cấu hình tài khoản WebDAV. Hãy vào Cài đặt để thiết lập.");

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
        throw ApiException(response.statusCode, QStringLiteral("NAS trả về lỗi (%1).").arg(response.statusCode));
    }
    if (response.body.isEmpty())
        co_return WebDavFolder{};
    try {
        co_return _parseMultistatus(response.body, path);
    } catch (const XmlFormatError &e) {
        qCDebug(lcWebDav).noquote() << "[WebDAV] PROPFIND" << path << "answered XML that cannot be read:" << e.message();
    }
    throw ApiException(kMultiStatus, QStringLiteral("NAS trả về lỗi (%1).").arg(kMultiStatus));
}

WebDavFolder WebDavResolverService::_parseMultistatus(const QByteArray &xml, const QString &requestedPath)
{
    const XmlElement document = parseDocument(xml);
    const QString selfPath = _stripTrailingSlash(requestedPath);
    const QDateTime now = QDateTime::currentDateTime();

    QList<const XmlElement *> responses;
    document.collect(u"response", responses);
    WebDavFolder folder;
    for (const XmlElement *response : std::as_const(responses)) {
        const XmlElement *href = response->firstDescendant(u"href");
        if (!href)
            continue;
        const QString serverPath = _stripTrailingSlash(hrefPath(href->text.trimmed()));
        if (serverPath == selfPath)
            continue;
        const QString name = lastSegment(serverPath);
        if (name.isEmpty() || isHousekeeping(name))
            continue;

        const XmlElement *resourceType = response->firstDescendant(u"resourcetype");
        const QString recordPath = QStringLiteral("webdav:") + serverPath;
        if (resourceType && resourceType->firstDescendant(u"collection")) {
            folder.groups.append(SourceRecords::folderGroup(name, recordPath, QString(), now));
            continue;
        }
        qint64 size = 0;
        if (const XmlElement *length = response->firstDescendant(u"getcontentlength")) {
            bool ok = false;
            const qint64 parsed = length->text.trimmed().toLongLong(&ok);
            size = ok ? parsed : 0;
        }
        if (auto file = SourceRecords::videoFile(name, recordPath, size, now))
            folder.files.append(std::move(*file));
    }
    SourceRecords::sortByName(folder.files);
    SourceRecords::sortByName(folder.groups);
    return folder;
}
