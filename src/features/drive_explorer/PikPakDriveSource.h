#pragma once

#include "features/drive_explorer/DriveFolderSource.h"

#include <QPointer>

class ResolverService;

// The user's PikPak drive, folder by folder and page by page, through the resolver's PikPak
// session (signing in again once when the kept token is refused).
class PikPakDriveSource : public DriveFolderSource {
public:
    explicit PikPakDriveSource(ResolverService *resolver);

    QString rootKey() const override;
    QString rootName() const override;
    QString folderKeyOf(const MediaGroup &folder) const override;
    QCoro::Task<DriveFolderPage> list(QString key, std::optional<QString> pageToken) override;

private:
    QPointer<ResolverService> m_resolver;
};
