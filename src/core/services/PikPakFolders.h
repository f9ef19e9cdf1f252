#pragma once

#include "core/services/ResolverService.h"

#include <QPointer>

class PikPakVipSession;

// One page of a PikPak folder as library records, in the host's order, and the next page's token.
struct PikPakFolderPage {
    QList<MediaFile> files;
    QList<MediaGroup> groups;
    std::optional<QString> nextPageToken;
};

// The user's PikPak drive for the resolver and the drive explorer: folder pages as records
// ("pikpak:file:<id>", "pikpak:folder:<id>"), and the episodes of a PikPak folder group (its own
// video files, then those of its direct sub-folders, first pages only). Requests go through the
// resolver's PikPak session.
class PikPakFolders : public HostFolders {
public:
    explicit PikPakFolders(PikPakVipSession *session);

    QCoro::Task<QList<MediaFile>> listGroupFiles(QString folderId) override { return _fetchPikPakRec(folderId, 1); }

    // One page of a folder ("" is the drive's root). A failure costs one fresh sign-in and one retry.
    QCoro::Task<PikPakFolderPage> listPikPakDriveFolder(QString folderId, std::optional<QString> pageToken = {});
    // A video file of a drive item; none for folders, hidden entries and other files.
    static std::optional<MediaFile> _pikpakItemToFile(const QJsonObject &item, const QDateTime &addedAt);
    QCoro::Task<QList<MediaFile>> _fetchPikPakRec(QString folderId, int depth);

private:
    QPointer<PikPakVipSession> m_session;
};
