#pragma once

#include "core/Context.h"
#include "core/HostTree.h"
#include "http/Router.h"

// Microsoft Graph's shares API for OneDrive links: the share's root and items, their children,
// and item content (a 302 to a pre-authorised download address).
class GraphService {
public:
    explicit GraphService(Context *context);
    void addRoutes(Router &router);

private:
    HttpResponse handle(const HttpRequest &request, const Router::Params &params);
    // The share's top folder id for a share token ("u!" + base64url of the link), "" when unknown.
    QString shareTop(const QString &shareToken) const;
    bool isInside(const HostTree::Node *node, const QString &topId) const;
    QJsonObject itemJson(const HttpRequest &request, const HostTree::Node *node) const;

    Context *m_context;
    HostTree m_tree;
    QHash<QString, QString> m_shares; // share link -> top folder id
};
