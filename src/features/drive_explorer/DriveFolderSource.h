#pragma once

#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// One page of a drive folder: sub-folders as groups, video files as films, and the token of the
// next page (none when this is the last).
struct DriveFolderPage {
    QList<MediaGroup> folders;
    QList<MediaFile> files;
    std::optional<QString> nextPageToken;
};

// A drive the explorer browses (the user's PikPak drive, the user's WebDAV server). Folders are
// named by a key: a PikPak folder id, a WebDAV server path.
class DriveFolderSource {
public:
    virtual ~DriveFolderSource() = default;

    // The root's key and its name in the breadcrumb.
    virtual QString rootKey() const = 0;
    virtual QString rootName() const = 0;
    // The key of a listed sub-folder.
    virtual QString folderKeyOf(const MediaGroup &folder) const = 0;
    // One page of a folder (the first when `pageToken` is none). Throws the host client's
    // failures (ApiException with a sentence for the user).
    virtual QCoro::Task<DriveFolderPage> list(QString key, std::optional<QString> pageToken) = 0;
};
