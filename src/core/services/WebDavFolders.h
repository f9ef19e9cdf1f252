#pragma once

#include "core/services/ResolverService.h"

#include <memory>

class TokenStorage;
class WebDavResolverService;

// WebDAV folder groups for the resolver: a group's episodes are the video files of its folder (not
// of its sub-folders), in the listing's order. Keeps a WebDAV client of its own.
class WebDavFolders : public HostFolders {
public:
    explicit WebDavFolders(TokenStorage *storage);
    ~WebDavFolders() override;

    QCoro::Task<QList<MediaFile>> listGroupFiles(QString serverPath) override;

private:
    std::unique_ptr<WebDavResolverService> _webdav;
};
