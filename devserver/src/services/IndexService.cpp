/*
 * Serves configured folders as paged JSON listings and answers file downloads with redirects to
 * signed links, which the second class's routes turn back into file contents. A listing or raw
 * request first goes through resolve(), which picks the server, checks the caller and maps the
 * path onto disk; the handlers go on only if it returns no answer. Paging keeps no state here: the
 * next offset travels in the skip token and the folder is read afresh for each page. Raw downloads
 * and the file route share the context's tickets and media root, so a ticket's path must be
 * relative to that root.
 */
#include "services/IndexService.h"

#include "core/Crypto.h"
#include "services/BackendAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The id comes from the path alone, so it survives restarts without a table. "/a" and "a" hash
// differently, which is why callers pass paths in the form normalisedPath() gives.
QString itemId(const QString &relative)
{
    return Crypto::sha256Hex(relative.toUtf8()).left(24).toUpper();
}

// Drops empty segments: "" and "//" become "/", and "a//b/" becomes "/a/b". Different spellings of
// one folder then share an id and accept the same skip token. A ".." segment is left as it is.
QString normalisedPath(const QString &path)
{
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// Sorted by name, folders and files together, hidden entries included (a real index shows them).
QFileInfoList entriesOf(const QString &folder)
{
    QDir dir(folder);
    // list() resumes at an offset into this list, so the order has to be the same on each call.
    return dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name | QDir::IgnoreCase);
}

QJsonObject itemJson(const QFileInfo &info, const QString &relative)
{
    QJsonObject item{{QStringLiteral("id"), itemId(relative)},
                     {QStringLiteral("name"), info.fileName()},
                     {QStringLiteral("lastModifiedDateTime"), info.lastModified().toUTC().toString(Qt::ISODate)}};
    if (info.isDir()) {
        item.insert(QStringLiteral("size"), 0);
        // Counting through entriesOf() keeps childCount equal to what a listing of that folder
        // pages through, at the cost of one directory read per subfolder.
        item.insert(QStringLiteral("folder"), QJsonObject{{QStringLiteral("childCount"), int(entriesOf(info.filePath()).size())}});
    } else {
        // A double holds whole numbers exactly up to 2^53; an int would overflow at 2 GiB.
        item.insert(QStringLiteral("size"), double(info.size()));
        item.insert(QStringLiteral("file"), QJsonObject{{QStringLiteral("mimeType"), QStringLiteral("application/octet-stream")}});
    }
    return item;
}

// Packs the offset of the next page with the id of the folder it belongs to, so no listing state
// has to be kept between requests.
QString skipToken(const QString &path, int offset)
{
    const QJsonObject payload{{QStringLiteral("o"), offset}, {QStringLiteral("p"), itemId(path)}};
    return QString::fromLatin1(Crypto::base64UrlEncode(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
}

bool readSkipToken(const QString &token, const QString &path, int *offset)
{
    QByteArray bytes;
    if (!Crypto::base64UrlDecode(token.toLatin1(), &bytes))
        return false;
    const QJsonObject payload = QJsonDocument::fromJson(bytes).object();
    // The id test rejects a token issued for another folder. Without the isDouble() test a token
    // lacking "o" would read as 0 and silently restart the listing.
    if (payload.value(QStringLiteral("p")).toString() != itemId(path) || !payload.value(QStringLiteral("o")).isDouble())
        return false;
    *offset = payload.value(QStringLiteral("o")).toInt();
    // A negative offset would index before the first entry. One past the end is accepted and gives
    // an empty page with no next link.
    return *offset >= 0;
}

} // namespace

IndexService::IndexService(Context *context)
    : m_context(context)
{
    const QJsonObject servers = context->section(QStringLiteral("backend")).value(QStringLiteral("servers")).toObject();
    for (auto it = servers.begin(); it != servers.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        Server s;
        s.root = context->mediaPath(o.value(QStringLiteral("dir")).toString());
        // A page size of 0 would return no entries and a next link with the same offset, so a
        // client following the links would never finish.
        s.pageSize = qMax(1, o.value(QStringLiteral("pageSize")).toInt(20));
        s.requireAuth = o.value(QStringLiteral("requireAuth")).toBool(false);
        m_servers.insert(it.key(), s);
    }
}

void IndexService::addRoutes(Router &router)
{
    router.add("GET", QStringLiteral("/index/{key}/api"), [this](const HttpRequest &r, const Router::Params &p) {
        return list(r, p.value(QStringLiteral("key")));
    });
    router.add("GET", QStringLiteral("/index/{key}/api/raw"), [this](const HttpRequest &r, const Router::Params &p) {
        return raw(r, p.value(QStringLiteral("key")));
    });
}

// The order of the checks decides which error a client sees: unknown server, refused token,
// missing sign-in, bad path, missing path. The two outputs are meaningful only when nullopt comes
// back, since `server` is filled before the later checks run.
std::optional<HttpResponse> IndexService::resolve(const HttpRequest &request, const QString &key, Server *server,
                                                   QString *absolute) const
{
    if (!m_servers.contains(key))
        return HttpResponse::error(404, QStringLiteral("no index server %1").arg(key));
    *server = m_servers.value(key);
    const BackendCaller caller = BackendCaller::of(request, *m_context);
    // A refused token ends the request even on a server that needs no sign-in.
    if (caller.state == BackendCaller::State::Refused)
        return backendUnauthorized(QStringLiteral("token refused"));
    if (server->requireAuth && !caller.isUser())
        return backendUnauthorized(QStringLiteral("sign-in required"));
    const QString path = request.queryValue(QStringLiteral("path"));
    if (!resolveInside(server->root, path, absolute))
        return HttpResponse::error(400, QStringLiteral("invalid path"));
    if (!QFileInfo::exists(*absolute))
        return HttpResponse::error(404, QStringLiteral("Path not found"));
    return std::nullopt;
}

HttpResponse IndexService::list(const HttpRequest &request, const QString &key)
{
    Server server;
    QString absolute;
    if (const auto refused = resolve(request, key, &server, &absolute))
        return *refused;
    const QString path = normalisedPath(request.queryValue(QStringLiteral("path")));
    const QFileInfo info(absolute);
    // A path that names a file is answered with that one item, and any skip token is ignored.
    if (!info.isDir())
        return HttpResponse::json(200, itemJson(info, path));

    int offset = 0;
    const QString token = request.queryValue(QStringLiteral("$skiptoken"));
    if (!token.isEmpty() && !readSkipToken(token, path, &offset))
        return HttpResponse::error(400, QStringLiteral("invalid $skiptoken"));
    const QFileInfoList entries = entriesOf(absolute);
    QJsonArray value;
    for (int i = offset; i < entries.size() && value.size() < server.pageSize; ++i) {
        // The root already ends in a slash; joining it like other folders would give "//name",
        // whose id differs from that of "/name".
        const QString relative = path == QLatin1String("/") ? QLatin1Char('/') + entries[i].fileName()
                                                            : path + QLatin1Char('/') + entries[i].fileName();
        value.append(itemJson(entries[i], relative));
    }
    QJsonObject folder{{QStringLiteral("childCount"), int(entries.size())}, {QStringLiteral("value"), value}};
    // With 45 entries and a page size of 20 the offsets are 0, 20 and 40; the last page holds 5,
    // and 40 + 5 is not below 45, so no link is added.
    if (offset + value.size() < entries.size()) {
        QUrlQuery next;
        // QUrlQuery expects values already encoded, so "/A&B" goes in as "%2FA%26B"; a bare "&"
        // would split the path into two parameters.
        next.addQueryItem(QStringLiteral("path"), QString::fromLatin1(QUrl::toPercentEncoding(path)));
        next.addQueryItem(QStringLiteral("$skiptoken"), skipToken(path, offset + int(value.size())));
        folder.insert(QStringLiteral("@odata.nextLink"), request.origin() + QStringLiteral("/index/") + key
                                                             + QStringLiteral("/api?") + next.toString(QUrl::FullyEncoded));
    }
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("name"), info.fileName()},
                                               {QStringLiteral("size"), 0},
                                               {QStringLiteral("folder"), folder}});
}

HttpResponse IndexService::raw(const HttpRequest &request, const QString &key)
{
    Server server;
    QString absolute;
    if (const auto refused = resolve(request, key, &server, &absolute))
        return *refused;
    if (!QFileInfo(absolute).isFile())
        return HttpResponse::error(400, QStringLiteral("not a file"));
    // Relative to the media root, not the server's own root, because the file route resolves
    // ticket paths against the media root.
    const QString relative = QDir(m_context->mediaRoot).relativeFilePath(absolute);
    return HttpResponse::redirect(m_context->tickets->link(request.origin(), relative));
}

void FileRoutes::addRoutes(Router &router)
{
    // The ticket alone decides which file is served; the name in the address is not read.
    router.add("GET", QStringLiteral("/files/{ticket}/{name*}"), [this](const HttpRequest &r, const Router::Params &p) {
        QString relative;
        switch (m_context->tickets->open(p.value(QStringLiteral("ticket")), &relative)) {
        case DownloadTickets::Check::Invalid:
            return HttpResponse::error(403, QStringLiteral("invalid download link"));
        case DownloadTickets::Check::Expired:
            return HttpResponse::error(403, QStringLiteral("download link expired"));
        case DownloadTickets::Check::Valid:
            break;
        }
        QString absolute;
        if (!resolveInside(m_context->mediaRoot, relative, &absolute))
            return HttpResponse::error(403, QStringLiteral("invalid download link"));
        return serveFile(r, absolute);
    });
    // The metadata source's image service: "/images/<size>/<file>".
    router.add("GET", QStringLiteral("/images/{size}/{file*}"), [this](const HttpRequest &r, const Router::Params &p) {
        // The size is only checked against this list. It selects neither a folder nor a scaling
        // step, so "w92" and "original" return the same file.
        static const QStringList sizes{QStringLiteral("w92"),  QStringLiteral("w185"), QStringLiteral("w342"),
                                       QStringLiteral("w500"), QStringLiteral("w780"), QStringLiteral("w1280"),
                                       QStringLiteral("original")};
        if (!sizes.contains(p.value(QStringLiteral("size"))))
            return HttpResponse::error(404, QStringLiteral("unknown image size"));
        const QString folder = m_context->mediaPath(
            m_context->section(QStringLiteral("images")).value(QStringLiteral("dir")).toString(QStringLiteral("images")));
        QString absolute;
        if (!resolveInside(folder, p.value(QStringLiteral("file")), &absolute))
            return HttpResponse::error(400, QStringLiteral("invalid path"));
        return serveFile(r, absolute);
    });
}
