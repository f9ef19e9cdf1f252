#pragma once

#include "core/services/ResolverService.h"

#include <QPointer>

class WebDavResolverService;

// WebDAV folder groups for the resolver: a group's episodes are the video files of its folder (not
// of its sub-folders), in the listing's order.
class WebDavFolders : public HostFolders {
public:
    explicit WebDavFolders(WebDavResolverService *webdav);

    QCoro::Task<QList<MediaFile>> listGroupFiles(QString serverPath) override;

private:
    QPointer<WebDavResolverService> m_webdav;
};
