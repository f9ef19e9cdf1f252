/*
 * Serves shared folders from the local media directory in the JSON shapes of Microsoft Graph's
 * shares API. The constructor puts each configured share into one HostTree and remembers which
 * link leads to which top folder. All six routes end in handle(), which turns the share token into
 * a top folder, finds the item, checks that it lies under that folder, and lets the last path
 * segment choose between metadata, children and content. File bytes are not sent from here:
 * callers get a ticket link or a redirect to one.
 */
#include "services/GraphService.h"

#include "core/Crypto.h"
#include "services/HostErrors.h"

#include <QJsonArray>

namespace {

// The numeric status travels only as the HTTP status; the body's "code" is a word, unlike the
// Google forms, which repeat the number.
HttpResponse graphError(int status, const QString &code, const QString &message)
{
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("error"),
                                                   QJsonObject{{QStringLiteral("code"), code},
                                                               {QStringLiteral("message"), message}}}});
}

HttpResponse itemNotFound()
{
    return graphError(404, QStringLiteral("itemNotFound"),
                      QStringLiteral("The sharing link no longer exists, or you do not have permission to access it."));
}

} // namespace

GraphService::GraphService(Context *context)
    : m_context(context)
    , m_tree(HostTree::IdStyle::OneDrive, QStringLiteral("onedrive"))
{
    for (const QJsonValue &v : context->section(QStringLiteral("onedrive")).value(QStringLiteral("shares")).toArray()) {
        const QJsonObject share = v.toObject();
        const QString id = m_tree.addTop(context->mediaRoot, share.value(QStringLiteral("dir")).toString());
        // A share whose directory yields no id is left out, so its link is later answered as not
        // found. If two entries have the same url, the later one replaces the earlier.
        if (!id.isEmpty())
            m_shares.insert(share.value(QStringLiteral("url")).toString(), id);
    }
}

void GraphService::addRoutes(Router &router)
{
    const auto handler = [this](const HttpRequest &r, const Router::Params &p) { return handle(r, p); };
    router.add("GET", QStringLiteral("/graph/v1.0/shares/{share}/root"), handler);
    router.add("GET", QStringLiteral("/graph/v1.0/shares/{share}/root/children"), handler);
    router.add("GET", QStringLiteral("/graph/v1.0/shares/{share}/root/content"), handler);
    router.add("GET", QStringLiteral("/graph/v1.0/shares/{share}/items/{item}"), handler);
    router.add("GET", QStringLiteral("/graph/v1.0/shares/{share}/items/{item}/children"), handler);
    router.add("GET", QStringLiteral("/graph/v1.0/shares/{share}/items/{item}/content"), handler);
}

QString GraphService::shareTop(const QString &shareToken) const
{
    // A missing prefix, undecodable base64 and an unconfigured link all give an empty string, so
    // handle() answers them alike. The decoded link must equal the configured url exactly, as it
    // is a plain hash lookup.
    if (!shareToken.startsWith(QLatin1String("u!")))
        return {};
    QByteArray link;
    if (!Crypto::base64UrlDecode(shareToken.mid(2).toLatin1(), &link))
        return {};
    return m_shares.value(QString::fromUtf8(link));
}

bool GraphService::isInside(const HostTree::Node *node, const QString &topId) const
{
    // One tree holds every share, so an id found in it may belong to another share; this climb
    // ties it to the link that was used. For a file f in folder A under top T it visits f, A, T
    // and returns true. The top folder counts as inside itself.
    for (const HostTree::Node *n = node; n; n = m_tree.node(n->parentId)) {
        if (n->id == topId)
            return true;
    }
    return false;
}

QJsonObject GraphService::itemJson(const HttpRequest &request, const HostTree::Node *node) const
{
    // JSON numbers are doubles, so the size is converted explicitly; whole numbers stay exact up
    // to 2^53.
    QJsonObject item{{QStringLiteral("id"), node->id},
                     {QStringLiteral("name"), node->name},
                     {QStringLiteral("size"), double(node->size)},
                     {QStringLiteral("lastModifiedDateTime"), node->modified.toUTC().toString(Qt::ISODate)},
                     {QStringLiteral("parentReference"),
                      QJsonObject{{QStringLiteral("driveId"), QStringLiteral("b!demo-drive")},
                                  {QStringLiteral("driveType"), QStringLiteral("personal")},
                                  {QStringLiteral("id"), node->parentId}}}};
    // Exactly one of "folder" and "file" is present, which is how a client tells the two apart.
    // Only files get a download address.
    if (node->folder) {
        item.insert(QStringLiteral("folder"), QJsonObject{{QStringLiteral("childCount"), int(node->children.size())}});
    } else {
        item.insert(QStringLiteral("file"), QJsonObject{{QStringLiteral("mimeType"), mimeTypeOfName(node->name)}});
        item.insert(QStringLiteral("@microsoft.graph.downloadUrl"),
                    m_context->tickets->link(request.origin(), node->mediaPath, 3600));
    }
    return item;
}

HttpResponse GraphService::handle(const HttpRequest &request, const Router::Params &params)
{
    const QString top = shareTop(params.value(QStringLiteral("share")));
    if (top.isEmpty())
        return itemNotFound();
    // The root routes have no {item} parameter, so the share's top folder takes its place and both
    // route families share the code below.
    const QString itemId = params.value(QStringLiteral("item"), top);
    const HostTree::Node *node = m_tree.node(itemId);
    if (!node || !isInside(node, top))
        return graphError(404, QStringLiteral("itemNotFound"), QStringLiteral("Item not found"));
    const QString last = request.segments.last();
    if (last == QLatin1String("children")) {
        // Asking a file for its children is not an error here: it gets an empty list.
        if (!node->folder)
            return HttpResponse::json(200, QJsonObject{{QStringLiteral("value"), QJsonArray()}});
        QJsonArray value;
        for (const HostTree::Node *child : m_tree.children(node->id))
            value.append(itemJson(request, child));
        return HttpResponse::json(200, QJsonObject{
            {QStringLiteral("@odata.context"), request.origin() + QStringLiteral("/graph/v1.0/$metadata#Collection(driveItem)")},
            {QStringLiteral("value"), value}});
    }
    if (last == QLatin1String("content")) {
        if (node->folder)
            return graphError(400, QStringLiteral("invalidRequest"), QStringLiteral("Cannot download a folder"));
        return HttpResponse::redirect(m_context->tickets->link(request.origin(), node->mediaPath, 3600));
    }
    // Reached when the path ends in "root" or in an item id, the two metadata forms.
    return HttpResponse::json(200, itemJson(request, node));
}
