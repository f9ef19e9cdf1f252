#pragma once

#include "core/Context.h"
#include "core/HostTree.h"
#include "http/Router.h"

#include <QSet>

// Google Drive API v3 for shared folders read with an API key: files list ("q" = "'<id>' in
// parents and trashed = false", "fields", "pageSize", "pageToken") and file media (alt=media).
class DriveService {
public:
    explicit DriveService(Context *context);
    void addRoutes(Router &router);

private:
    HttpResponse list(const HttpRequest &request);
    HttpResponse file(const HttpRequest &request, const QString &id);
    // Whether a node lies in a folder shared with anyone who has the link.
    bool isShared(const HostTree::Node *node) const;
    QJsonObject itemJson(const HostTree::Node *node) const;

    Context *m_context;
    HostTree m_tree;
    QSet<QString> m_sharedTops;
};
