#pragma once

#include "features/drive_explorer/DriveFolderSource.h"

#include <QPointer>

class WebDavResolverService;

// The user's WebDAV server, folder by folder. Folders come whole (no pages).
class WebDavDriveSource : public DriveFolderSource {
public:
    explicit WebDavDriveSource(WebDavResolverService *webdav);

    QString rootKey() const override;
    QString rootName() const override;
    QString folderKeyOf(const MediaGroup &folder) const override;
    QCoro::Task<DriveFolderPage> list(QString key, std::optional<QString> pageToken) override;

private:
    QPointer<WebDavResolverService> m_webdav;
};
