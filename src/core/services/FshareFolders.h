#pragma once

#include "core/services/ResolverService.h"

#include <QPointer>

class ApiClient;

// Shared Fshare folders for the resolver: a folder link's files and sub-folders, and the episodes
// of an Fshare folder group (its own video files, then those of its direct sub-folders). Entries
// are identified by their link codes: "fshare:file:<code>" and "fshare:folder:<code>".
class FshareFolders : public HostFolders {
public:
    explicit FshareFolders(ApiClient *api);

    QCoro::Task<ResolverResult> resolveFolder(QString linkCode) override { return _resolveFshareFolder(linkCode); }
    QCoro::Task<QList<MediaFile>> listGroupFiles(QString linkCode) override { return _fetchFshareRec(linkCode, 1); }

    QCoro::Task<ResolverResult> _resolveFshareFolder(QString linkCode);
    // The folder's video files and, above the deepest level, those of its sub-folders, listed at
    // the same time.
    QCoro::Task<QList<MediaFile>> _fetchFshareRec(QString linkCode, int depth);

private:
    QPointer<ApiClient> m_api;
};
