/*
 * Adapts the WebDAV service's folder listing to the explorer's pages.
 */
#include "features/drive_explorer/WebDavDriveSource.h"

#include "core/services/WebDavResolverService.h"

#include <stdexcept>

namespace {
const QString kPrefix = QStringLiteral("webdav:");
}

WebDavDriveSource::WebDavDriveSource(WebDavResolverService *webdav)
    : m_webdav(webdav)
{
}

QString WebDavDriveSource::rootKey() const
{
    return QStringLiteral("/");
}

QString WebDavDriveSource::rootName() const
{
    return QStringLiteral("NAS");
}

QString WebDavDriveSource::folderKeyOf(const MediaGroup &folder) const
{
    // "webdav:/films" gives the key "/films"; a path without the prefix is used unchanged.
    return folder.folderPath.startsWith(kPrefix) ? folder.folderPath.mid(kPrefix.size()) : folder.folderPath;
}

QCoro::Task<DriveFolderPage> WebDavDriveSource::list(QString key, std::optional<QString>)
{
    if (!m_webdav)
        throw std::runtime_error("the WebDAV service is gone");
    WebDavFolder folder = co_await m_webdav->listFolder(key);
    // The page token is ignored and none is returned, so hasMore() stays false and the explorer's
    // loadMore() does nothing.
    co_return DriveFolderPage{.folders = std::move(folder.groups), .files = std::move(folder.files), .nextPageToken = {}};
}
