/*
 * Turns posts and shared links into file and folder records, one folder level at a time, and later
 * uses those records to list a folder or open a file. The path stored in a record decides the
 * route: listEpisodesPage and getPlayUrl pick the host by its prefix, and a group path without a
 * known prefix goes to the index server named by its key. Google Drive and OneDrive are listed
 * here, while account hosts go through the table filled by setHostFolders. The object can be
 * destroyed while a coroutine waits, so code that uses members after a wait calls _ensureAlive
 * first.
 */
#include "core/services/ResolverService.h"

#include "core/hosts/SourceHosts.h"
#include "core/l10n/FixedTexts.h"
#include "core/models/JsonFieldReader.h"
#include "core/models/PostMeta.h"
#include "core/net/ApiClient.h"
#include "core/net/ApiExceptions.h"
#include "core/services/FolderExpansion.h"
#include "core/services/FshareFolders.h"
#include "core/services/FshareVipSession.h"
#include "core/services/PikPakFolders.h"
#include "core/services/PikPakVipSession.h"
#include "core/services/SourceRecords.h"
#include "core/services/WebDavFolders.h"
#include "core/services/WebDavResolverService.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <climits>
#include <vector>

Q_LOGGING_CATEGORY(lcResolver, "ciravo.resolver")

namespace {

const QString kDriveFolderMime = QStringLiteral("application/vnd.google-apps.folder");
const QString kUnsupportedLink = FixedTexts::unsupportedLink();

// The kept entries of one drive folder listing: its video files and its sub-folders.
struct FolderLevel {
    struct SubFolder {
        QString name;
        QString id;
    };
    QList<MediaFile> files;
    QList<SubFolder> folders;
    // Taken once when the level is created, so the files and groups of one listing carry the same
    // time.
    QDateTime addedAt = QDateTime::currentDateTime();
};

// A complete address, stored without a server key, so getPlayUrl returns it unchanged. The
// record's id is derived from this whole text, so a change to its form also changes the ids.
QString googleDriveMediaPath(const AppSettings &settings, const QString &fileId)
{
    return settings.googleDriveApiBaseUrl + QStringLiteral("/drive/v3/files/") + fileId + QStringLiteral("?alt=media&key=")
        + settings.googleApiKey;
}

QString oneDriveContentPath(const AppSettings &settings, const QString &shareToken, const QString &itemId)
{
    return settings.graphApiBaseUrl + QStringLiteral("/v1.0/shares/") + shareToken + QStringLiteral("/items/") + itemId
        + QStringLiteral("/content");
}

// An entry of a drive that names entries by id, when it passes the name filter.
struct IdEntry {
    QJsonObject item;
    QString name;
    QString id;
};

// A value that is not an object becomes an empty one, yields an empty name and is dropped here, so
// callers need no type check of their own.
std::optional<IdEntry> keptIdEntry(const QJsonValue &value)
{
    IdEntry entry{value.toObject(), {}, {}};
    entry.name = SourceRecords::textOf(entry.item, QLatin1String("name"));
    entry.id = SourceRecords::textOf(entry.item, QLatin1String("id"));
    if (!SourceRecords::keeps(entry.name, entry.id))
        return std::nullopt;
    return entry;
}

FolderLevel googleDriveLevel(const QJsonArray &items, const AppSettings &settings)
{
    FolderLevel level;
    for (const QJsonValue &value : items) {
        const std::optional<IdEntry> entry = keptIdEntry(value);
        if (!entry)
            continue;
        // Google Drive marks a folder only by its MIME type. Whatever else is listed is offered to
        // videoFile, which turns away names that are not videos.
        if (entry->item.value(QLatin1String("mimeType")).toString() == kDriveFolderMime)
            level.folders.append({entry->name, entry->id});
        else if (auto file = SourceRecords::videoFile(entry->name, googleDriveMediaPath(settings, entry->id),
                                                      SourceRecords::sizeOf(entry->item), level.addedAt))
            level.files.append(std::move(*file));
    }
    return level;
}

// OneDrive tells entries apart by which member is present, "folder" or "file"; an entry with
// neither is skipped. The share token goes into each file's address because the item is reached
// through the share.
FolderLevel oneDriveLevel(const QJsonArray &items, const AppSettings &settings, const QString &shareToken)
{
    FolderLevel level;
    for (const QJsonValue &value : items) {
        const std::optional<IdEntry> entry = keptIdEntry(value);
        if (!entry)
            continue;
        if (entry->item.contains(QLatin1String("folder"))) {
            level.folders.append({entry->name, entry->id});
        } else if (entry->item.contains(QLatin1String("file"))) {
            if (auto file = SourceRecords::videoFile(entry->name, oneDriveContentPath(settings, shareToken, entry->id),
                                                     SourceRecords::sizeOf(entry->item), level.addedAt))
                level.files.append(std::move(*file));
        }
    }
    return level;
}

QString hostName(SourceHost host)
{
    return enumValueName(host);
}

} // namespace

QCoro::Task<ResolverResult> HostFolders::resolveFolder(QString)
{
    throw ApiException(std::nullopt, kUnsupportedLink);
    // Never reached, but it makes this function a coroutine: the exception is then kept in the
    // task and thrown at the caller's co_await, as with the overriding listers.
    co_return {};
}

// The api pointer must not be null, as its settings are read here. The sessions and the WebDAV
// service are children of this object, which deletes them. m_pikpakFolders is built from m_pikpak,
// so the header must keep declaring the session first.
ResolverService::ResolverService(ApiClient *api, TokenStorage *storage, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_fshare(new FshareVipSession(api, storage, this))
    , m_pikpak(new PikPakVipSession(api, storage, this))
    , _webdav(new WebDavResolverService(storage, this))
    , m_pikpakFolders(std::make_shared<PikPakFolders>(m_pikpak))
    , m_links(api->settings())
{
    for (const SourceHosts::Row &host : SourceHosts::all()) {
        switch (host.lister) {
        // Hosts that this class lists itself get no table entry, so _hostFolders throws for them
        // unless setHostFolders adds one.
        case SourceHosts::FolderLister::resolver:
            break;
        case SourceHosts::FolderLister::fshare:
            setHostFolders(host.host, std::make_shared<FshareFolders>(api));
            break;
        case SourceHosts::FolderLister::pikpak:
            // The table and m_pikpakFolders share one object. Replacing the table entry later
            // changes how groups are listed, while listPikPakDriveFolder keeps using the built-in
            // lister.
            setHostFolders(host.host, m_pikpakFolders);
            break;
        case SourceHosts::FolderLister::webdav:
            setHostFolders(host.host, std::make_shared<WebDavFolders>(_webdav));
            break;
        }
    }
}

QCoro::Task<QString> ResolverService::getPlayUrl(MediaFile file)
{
    // The account prefixes are tested before the server key, since these paths are not addresses
    // and need their session to exchange them for a link.
    if (file.path.startsWith(QLatin1String("fshare:file:")))
        co_return co_await m_fshare->resolve(file.path);
    if (file.path.startsWith(QLatin1String("pikpak:file:")))
        co_return co_await m_pikpak->resolve(file.path);
    // Drive files carry no server key; their path is already the full address.
    if (!file.serverKey || file.serverKey->isEmpty())
        co_return file.path;
    QPointer<ResolverService> self(this);
    const QString base = co_await _serverBase(*file.serverKey);
    _ensureAlive(self);
    co_return co_await m_api->getDownloadUrl(file.path, base);
}

QCoro::Task<WebDavPlayInfo> ResolverService::getWebDavPlayInfo(MediaFile file)
{
    return _webdav->playInfo(file.path);
}

void ResolverService::clearVipSessions()
{
    m_fshare->clear();
    m_pikpak->clear();
}

QCoro::Task<PikPakFolderPage> ResolverService::listPikPakDriveFolder(QString folderId, std::optional<QString> pageToken)
{
    const std::shared_ptr<PikPakFolders> folders = m_pikpakFolders; // alive for the whole listing
    co_return co_await folders->listPikPakDriveFolder(folderId, pageToken);
}

ResolverService::~ResolverService() = default;

// Static and given a QPointer, which turns null when the service is destroyed, so the check itself
// touches no member. The exception ends the waiting coroutine before it can use the dead object.
void ResolverService::_ensureAlive(const QPointer<ResolverService> &self)
{
    if (!self)
        throw ApiException(std::nullopt, QStringLiteral("The resolver was closed"));
}

// A listing already running holds its own reference to the former lister and finishes with it. A
// null pointer leaves the host without a lister, and _hostFolders then throws.
void ResolverService::setHostFolders(SourceHost host, std::shared_ptr<HostFolders> folders)
{
    m_hostFolders.insert(host, std::move(folders));
}

std::shared_ptr<HostFolders> ResolverService::_hostFolders(SourceHost host) const
{
    std::shared_ptr<HostFolders> folders = m_hostFolders.value(host);
    if (!folders)
        throw ApiException(std::nullopt, QStringLiteral("No folder listing for %1 folders").arg(hostName(host)));
    return folders;
}

// The list is stored only after a successful fetch, so a failure leaves nothing behind and the
// next call tries again. Calls that overlap before the first reply each fetch, and the last reply
// is kept.
QCoro::Task<ServerList> ResolverService::_getServers()
{
    if (_servers) {
        const ServerList kept = *_servers; // a copy: this compiler moves from what `co_return` names
        co_return kept;
    }
    QPointer<ResolverService> self(this);
    ServerList servers = co_await m_api->getServers();
    _ensureAlive(self);
    _servers = servers;
    co_return servers;
}

QCoro::Task<QString> ResolverService::_serverBase(QString key)
{
    QPointer<ResolverService> self(this);
    ServerList servers = co_await _getServers();
    _ensureAlive(self);
    if (!servers.contains(key)) {
        qCDebug(lcResolver).noquote() << "[Resolver] Server key" << key << "is not in the kept list; fetching it again";
        // The kept list must be dropped first, or _getServers would return the same one again.
        // This covers a server added since the last fetch; a key still missing afterwards is an
        // error, so one call never loops.
        _servers.reset();
        servers = co_await _getServers();
        _ensureAlive(self);
    }
    if (!servers.contains(key))
        throw ApiException(std::nullopt, QStringLiteral("Unknown server key: ") + key);
    co_return servers.value(key);
}

std::optional<MediaFile> ResolverService::_buildMediaFile(const QJsonObject &item, const QString &name,
                                                          const QString &path, const QString &serverKey,
                                                          const QDateTime &addedAt)
{
    // The server key stored in the record is what later makes getPlayUrl ask that server for a
    // download address.
    return SourceRecords::videoFile(name, path, SourceRecords::sizeOf(item), addedAt, serverKey);
}

QCoro::Task<ResolverResult> ResolverService::resolvePostMeta(PostMeta meta)
{
    QPointer<ResolverService> self(this);
    const QString base = co_await _serverBase(meta.server);
    _ensureAlive(self);
    const QJsonArray items = co_await m_api->listFiles(meta.linkPath, base);
    _ensureAlive(self);

    const QDateTime now = QDateTime::currentDateTime();
    ResolverResult result;
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        const QString name = SourceRecords::textOf(item, QLatin1String("name"));
        if (!SourceRecords::keepsName(name))
            continue;
        // The listing gives bare names, so the full path is joined here: "/shows/a" and "e1.mkv"
        // give "/shows/a/e1.mkv". That path is used later for playing a file or listing a
        // sub-folder.
        const QString fullPath = meta.linkPath + QLatin1Char('/') + name;
        if (item.contains(QLatin1String("file"))) {
            if (auto file = _buildMediaFile(item, name, fullPath, meta.server, now))
                result.files.append(std::move(*file));
        } else if (item.contains(QLatin1String("folder"))) {
            const QJsonValue childCount = item.value(QLatin1String("folder")).toObject().value(QLatin1String("childCount"));
            std::optional<int> episodes;
            // The range is checked before narrowing to int: 12 is kept, 0 is kept as a known empty
            // folder, and -1 or 2147483648 leaves the count unknown.
            if (const auto count = JsonValues::asInteger(childCount); count && *count >= 0 && *count <= INT_MAX)
                episodes = int(*count);
            result.groups.append(SourceRecords::folderGroup(name, fullPath, meta.server, now, episodes));
        }
    }
    co_return result;
}

// Each link type is recognised first and its id parsed second, so a link of a known host with an
// unreadable id gets that host's own message instead of the general one.
QCoro::Task<ResolverResult> ResolverService::resolveFolderUrl(QString url)
{
    if (m_links.isGoogleDriveFolder(url)) {
        const std::optional<QString> id = FolderLinks::parseGoogleDriveFolderId(url);
        if (!id)
            throw ApiException(std::nullopt, FixedTexts::badGoogleDriveLink());
        co_return co_await _resolveGoogleDriveFolder(*id);
    }
    if (m_links.isOneDriveFolder(url))
        co_return co_await _resolveOneDriveFolder(FolderLinks::encodeShareUrl(url));
    if (m_links.isFshareFolder(url)) {
        const std::optional<QString> code = FolderLinks::parseFshareFolderCode(url);
        if (!code)
            throw ApiException(std::nullopt, FixedTexts::badFshareLink());
        // The local pointer keeps the lister alive during the wait, even if setHostFolders
        // replaces it meanwhile.
        const std::shared_ptr<HostFolders> fshare = _hostFolders(SourceHost::fshare);
        co_return co_await fshare->resolveFolder(*code);
    }
    throw ApiException(std::nullopt, kUnsupportedLink);
}

QCoro::Task<ResolverResult> ResolverService::_resolveGoogleDriveFolder(QString folderId)
{
    QPointer<ResolverService> self(this);
    const QJsonArray items = co_await m_api->listGoogleDriveFiles(folderId, m_api->settings().googleApiKey);
    _ensureAlive(self);
    FolderLevel level = googleDriveLevel(items, m_api->settings());
    ResolverResult result;
    result.files = std::move(level.files);
    for (const FolderLevel::SubFolder &folder : level.folders) {
        // Parent P and sub-folder S give "gdrive:P/S". Listing later uses only S, but the group's
        // id comes from the whole path, so the same sub-folder under another parent is a different
        // group.
        const QString path = QStringLiteral("gdrive:") + folderId + QLatin1Char('/') + folder.id;
        result.groups.append(SourceRecords::folderGroup(folder.name, path, QString(), level.addedAt));
    }
    co_return result;
}

QCoro::Task<ResolverResult> ResolverService::_resolveOneDriveFolder(QString shareToken)
{
    QPointer<ResolverService> self(this);
    const QJsonArray items = co_await m_api->listOneDriveFiles(shareToken);
    _ensureAlive(self);
    FolderLevel level = oneDriveLevel(items, m_api->settings(), shareToken);
    ResolverResult result;
    result.files = std::move(level.files);
    for (const FolderLevel::SubFolder &folder : level.folders) {
        // The share token has to travel in the path, because listing the sub-folder later needs
        // both the token and the item id.
        const QString path = QStringLiteral("onedrive:") + shareToken + QLatin1Char('/') + folder.id;
        result.groups.append(SourceRecords::folderGroup(folder.name, path, QString(), level.addedAt));
    }
    co_return result;
}

// Returns the folder's files followed by those of its sub-folders. Depth starts at 1 and grows by
// one per level; a folder at kDeepest still gives its own files but is not descended into.
QCoro::Task<QList<MediaFile>> ResolverService::_fetchGDriveRec(QString folderId, int depth)
{
    if (depth > FolderExpansion::kDeepest)
        co_return {};
    QPointer<ResolverService> self(this);
    const QJsonArray items = co_await m_api->listGoogleDriveFiles(folderId, m_api->settings().googleApiKey);
    _ensureAlive(self);
    FolderLevel level = googleDriveLevel(items, m_api->settings());
    if (depth < FolderExpansion::kDeepest && !level.folders.isEmpty()) {
        // QCoro tasks start when called, so all sub-folder requests are under way before the first
        // is awaited. If one listing throws, the exception leaves this coroutine too and no
        // partial list is returned.
        std::vector<QCoro::Task<QList<MediaFile>>> listings;
        for (const FolderLevel::SubFolder &folder : level.folders)
            listings.push_back(_fetchGDriveRec(folder.id, depth + 1));
        level.files.append(co_await FolderExpansion::joinInOrder(std::move(listings)));
    }
    co_return level.files;
}

// Works like _fetchGDriveRec, except that the token stays the same at each level and only the item
// id changes. Without an item id the shared folder itself is listed.
QCoro::Task<QList<MediaFile>> ResolverService::_fetchOneDriveRec(QString shareToken, std::optional<QString> itemId,
                                                                 int depth)
{
    if (depth > FolderExpansion::kDeepest)
        co_return {};
    QPointer<ResolverService> self(this);
    const QJsonArray items = co_await m_api->listOneDriveFiles(shareToken, itemId);
    _ensureAlive(self);
    FolderLevel level = oneDriveLevel(items, m_api->settings(), shareToken);
    if (depth < FolderExpansion::kDeepest && !level.folders.isEmpty()) {
        std::vector<QCoro::Task<QList<MediaFile>>> listings;
        for (const FolderLevel::SubFolder &folder : level.folders)
            listings.push_back(_fetchOneDriveRec(shareToken, folder.id, depth + 1));
        level.files.append(co_await FolderExpansion::joinInOrder(std::move(listings)));
    }
    co_return level.files;
}

QCoro::Task<EpisodesPage> ResolverService::listEpisodesPage(MediaGroup group, std::optional<QString> skipToken)
{
    // Refers into the by-value parameter, which lives in the coroutine's frame, so it stays valid
    // across the waits below.
    const QString &folderPath = group.folderPath;
    EpisodesPage page;
    if (folderPath.startsWith(QLatin1String("gdrive:"))) {
        // "gdrive:P/S" becomes "P/S" and then "S". Without a slash lastIndexOf gives -1, so the
        // whole rest is taken as the id.
        const QString afterColon = folderPath.mid(folderPath.lastIndexOf(QLatin1Char(':')) + 1);
        const QString folderId = afterColon.mid(afterColon.lastIndexOf(QLatin1Char('/')) + 1);
        page.episodes = co_await _fetchGDriveRec(folderId, 1);
    } else if (folderPath.startsWith(QLatin1String("onedrive:"))) {
        const QStringList pieces = folderPath.mid(int(qstrlen("onedrive:"))).split(QLatin1Char('/'));
        // "onedrive:T/I" gives token T and item I; "onedrive:T" gives no item and lists the
        // share's root. split returns at least one piece, so at(0) is valid.
        const std::optional<QString> itemId = pieces.size() >= 2 ? std::optional<QString>(pieces.at(1)) : std::nullopt;
        page.episodes = co_await _fetchOneDriveRec(pieces.at(0), itemId, 1);
    } else if (folderPath.startsWith(QLatin1String("fshare:folder:"))) {
        const QString code = folderPath.mid(folderPath.lastIndexOf(QLatin1Char(':')) + 1);
        const std::shared_ptr<HostFolders> fshare = _hostFolders(SourceHost::fshare);
        page.episodes = co_await fshare->listGroupFiles(code);
    } else if (folderPath.startsWith(QLatin1String("pikpak:folder:"))) {
        const std::shared_ptr<HostFolders> pikpak = _hostFolders(SourceHost::pikpak);
        page.episodes = co_await pikpak->listGroupFiles(folderPath.mid(int(qstrlen("pikpak:folder:"))));
    } else if (folderPath.startsWith(QLatin1String("webdav:"))) {
        // The server's own order, as the WebDAV listing gives it.
        const std::shared_ptr<HostFolders> webdav = _hostFolders(SourceHost::webdav);
        // Cut by the length of the prefix, not at the last colon, so colons inside the WebDAV path
        // survive. Returning here skips the sort below.
        page.episodes = co_await webdav->listGroupFiles(folderPath.mid(int(qstrlen("webdav:"))));
        co_return page;
    } else {
        co_return co_await _listIndexPage(std::move(group), std::move(skipToken));
    }
    // Only local data is used after the waits above, so no _ensureAlive is needed. The next token
    // stays empty because these hosts return the whole group at once.
    SourceRecords::sortByName(page.episodes);
    co_return page;
}

// Sorts within one page only; names are not ordered across pages. Sub-folders and other non-video
// entries are left out, so a page may be empty and still carry a token for the next one.
QCoro::Task<EpisodesPage> ResolverService::_listIndexPage(MediaGroup group, std::optional<QString> skipToken)
{
    QPointer<ResolverService> self(this);
    const QString base = co_await _serverBase(group.serverKey);
    _ensureAlive(self);
    const IndexPage listing = co_await m_api->listFilesPage(group.folderPath, base, std::move(skipToken));
    _ensureAlive(self);
    const QDateTime now = QDateTime::currentDateTime();
    EpisodesPage page;
    page.nextSkipToken = listing.nextSkipToken;
    for (const QJsonValue &value : listing.items) {
        const QJsonObject item = value.toObject();
        const QString name = SourceRecords::textOf(item, QLatin1String("name"));
        if (!SourceRecords::keepsName(name) || !item.contains(QLatin1String("file")))
            continue;
        if (auto file = _buildMediaFile(item, name, group.folderPath + QLatin1Char('/') + name, group.serverKey, now))
            page.episodes.append(std::move(*file));
    }
    SourceRecords::sortByName(page.episodes);
    co_return page;
}

