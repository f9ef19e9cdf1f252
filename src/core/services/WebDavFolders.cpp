#include "core/services/WebDavFolders.h"

#include "core/services/WebDavResolverService.h"

WebDavFolders::WebDavFolders(TokenStorage *storage)
    : _webdav(std::make_unique<WebDavResolverService>(storage))
{
}

WebDavFolders::~WebDavFolders() = default;

QCoro::Task<QList<MediaFile>> WebDavFolders::listGroupFiles(QString serverPath)
{
    const WebDavFolder folder = co_await _webdav->listFolder(serverPath);
    co_return folder.files;
}
