#pragma once

#include "core/models/MediaGroup.h"
#include "core/net/IndexListing.h"
#include "core/services/FolderLinks.h"
#include "core/services/ResolverResult.h"

#include <QCoroTask>
#include <QMap>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

struct PostMeta;
struct PikPakFolderPage;
struct WebDavPlayInfo;
class ApiClient;
class TokenStorage;
class FshareVipSession;
class PikPakVipSession;
class PikPakFolders;
class WebDavResolverService;

// The folders of an account host (Fshare, PikPak, WebDAV), listed by that host's client and
// handed to the resolver.
class HostFolders {
public:
    virtual ~HostFolders() = default;
    // The files and sub-folders of the folder a shared link names. Only Fshare has such links;
    // by default a host has none ("Định dạng liên kết không hỗ trợ").
    virtual QCoro::Task<ResolverResult> resolveFolder(QString folderId);
    // The files of a folder group: the folder's own and those of its direct sub-folders for the
    // drives (FolderExpansion), the folder's own files for WebDAV.
    virtual QCoro::Task<QList<MediaFile>> listGroupFiles(QString folderId) = 0;
};

// Turns catalogue posts and shared-folder links into library records, lists the episodes of folder
// groups page by page, and turns library files into addresses to play or download. Holds the one
// session of each account host (Fshare, PikPak). Every operation throws the back-end client's
// exceptions.
class ResolverService : public QObject {
    Q_OBJECT
public:
    ResolverService(ApiClient *api, TokenStorage *storage, QObject *parent = nullptr);
    ~ResolverService() override;

    // ---- Play addresses ----
    // The address to open for a file: a host's direct link for Fshare and PikPak files (signing in
    // as needed), the raw-file address of an index-server file, the path itself otherwise.
    QCoro::Task<QString> getPlayUrl(MediaFile file);
    // The address and Basic authorisation header of a WebDAV file.
    QCoro::Task<WebDavPlayInfo> getWebDavPlayInfo(MediaFile file);
    // Forgets the Fshare session and the PikPak token in memory; the stored ones stay.
    void clearVipSessions();
    // The host sessions; the account dialogs hand them the session of a fresh sign-in (adopt).
    FshareVipSession *fshareSession() const { return m_fshare; }
    PikPakVipSession *pikpakSession() const { return m_pikpak; }

    // One page of a PikPak folder ("" is the drive's root), for the drive explorer.
    QCoro::Task<PikPakFolderPage> listPikPakDriveFolder(QString folderId, std::optional<QString> pageToken = {});

    // The files and sub-folders of a post's folder (the first page of its index-server listing).
    QCoro::Task<ResolverResult> resolvePostMeta(PostMeta meta);
    // The files and sub-folders of a shared Google Drive, OneDrive or Fshare folder link.
    QCoro::Task<ResolverResult> resolveFolderUrl(QString url);
    // One page of a group's files, sorted by name. Only index-server folders have more than one
    // page: pass the returned token back until it is none. Drive folders come whole, with the
    // files of their direct sub-folders; WebDAV folders come whole in the server's order.
    QCoro::Task<EpisodesPage> listEpisodesPage(MediaGroup group, std::optional<QString> skipToken = std::nullopt);

    bool isGoogleDriveFolder(const QString &url) const { return m_links.isGoogleDriveFolder(url); }
    bool isOneDriveFolder(const QString &url) const { return m_links.isOneDriveFolder(url); }
    bool isFshareFolder(const QString &url) const { return m_links.isFshareFolder(url); }
    static std::optional<QString> parseGoogleDriveFolderId(const QString &url)
    {
        return FolderLinks::parseGoogleDriveFolderId(url);
    }
    static std::optional<QString> parseFshareFolderCode(const QString &url)
    {
        return FolderLinks::parseFshareFolderCode(url);
    }
    static QString encodeShareUrl(const QString &url) { return FolderLinks::encodeShareUrl(url); }
    const FolderLinks &links() const { return m_links; }

    // Connects the folder listings of an account host (fshare, pikpak or webdav); replaces the
    // built-in one.
    void setHostFolders(SourceHost host, std::shared_ptr<HostFolders> folders);

private:
    // The server list, fetched on first need and kept.
    QCoro::Task<ServerList> _getServers();
    // The base address of an index server; an unknown key refetches the list once, then fails
    // with "Unknown server key: <key>".
    QCoro::Task<QString> _serverBase(QString key);
    // A file of an index-server listing; none when the name is not a video.
    static std::optional<MediaFile> _buildMediaFile(const QJsonObject &item, const QString &name, const QString &path,
                                                    const QString &serverKey, const QDateTime &addedAt);
    QCoro::Task<ResolverResult> _resolveGoogleDriveFolder(QString folderId);
    QCoro::Task<ResolverResult> _resolveOneDriveFolder(QString shareToken);
    QCoro::Task<QList<MediaFile>> _fetchGDriveRec(QString folderId, int depth);
    QCoro::Task<QList<MediaFile>> _fetchOneDriveRec(QString shareToken, std::optional<QString> itemId, int depth);
    QCoro::Task<EpisodesPage> _listIndexPage(MediaGroup group, std::optional<QString> skipToken);
    std::shared_ptr<HostFolders> _hostFolders(SourceHost host) const;

    // Throws when the service went away during the last wait.
    static void _ensureAlive(const QPointer<ResolverService> &self);

    QPointer<ApiClient> m_api;
    FshareVipSession *m_fshare;
    PikPakVipSession *m_pikpak;
    WebDavResolverService *_webdav;
    std::shared_ptr<PikPakFolders> m_pikpakFolders;
    FolderLinks m_links;
    std::optional<ServerList> _servers;
    QMap<SourceHost, std::shared_ptr<HostFolders>> m_hostFolders;
};
