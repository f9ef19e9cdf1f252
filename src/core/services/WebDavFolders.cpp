/*
 * Answers a group's files through the WebDAV service's folder listing and drops the sub-folders; a
 * service already destroyed at the call gives an ApiException.
 */
#include "core/services/WebDavFolders.h"

#include "core/net/ApiExceptions.h"
#include "core/services/WebDavResolverService.h"

WebDavFolders::WebDavFolders(WebDavResolverService *webdav)
    : m_webdav(webdav)
{
}

QCoro::Task<QList<MediaFile>> WebDavFolders::listGroupFiles(QString serverPath)
{
    if (!m_webdav)
        throw ApiException(std::nullopt, QStringLiteral("The client was closed"));
    const WebDavFolder folder = co_await m_webdav->listFolder(serverPath);
    co_return folder.files;
}
