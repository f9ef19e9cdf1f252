/*
 * Answers Drive-style listing and file requests from a tree of local folders built once in the
 * constructor. Both handlers check the API key first, then look the id up in m_tree and ask
 * isShared whether the node lies under a top folder recorded in m_sharedTops. list filters, pages
 * and trims the entries that itemJson builds, while file returns the same JSON whole or serves the
 * file's content. Paging keeps no state here, as the position travels in the page token.
 */
#include "services/DriveService.h"

#include "services/HostErrors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

const QString kFolderMime = QStringLiteral("application/vnd.google-apps.folder");

// "files(id, name), nextPageToken" -> {"files": ["id", "name"], "nextPageToken": []}.
bool parseFields(const QString &fields, QHash<QString, QStringList> *out)
{
    // Each match takes one name, its optional bracketed list and the comma after it, and the next
    // match must start exactly where it ended. Nested brackets, as in files(id,owners(name)), do
    // not match and make the selection invalid.
    static const QRegularExpression part(QStringLiteral("\\s*([A-Za-z]+)\\s*(?:\\(([^()]*)\\))?\\s*(?:,|$)"));
    qsizetype at = 0;
    while (at < fields.size()) {
        const QRegularExpressionMatch m = part.match(fields, at, QRegularExpression::NormalMatch,
                                                     QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || m.capturedLength() == 0)
            return false;
        QStringList sub;
        for (const QString &s : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
            sub << s.trimmed();
        // A name without brackets gets an empty list, which list() reads as a request for whole
        // items.
        out->insert(m.captured(1), sub);
        at = m.capturedEnd();
    }
    return true;
}

} // namespace

DriveService::DriveService(Context *context)
    : m_context(context)
    , m_tree(HostTree::IdStyle::Drive, QStringLiteral("gdrive"))
{
    for (const QJsonValue &v : context->section(QStringLiteral("gdrive")).value(QStringLiteral("folders")).toArray()) {
        const QJsonObject folder = v.toObject();
        const QString id = m_tree.addTop(context->mediaRoot, folder.value(QStringLiteral("dir")).toString(),
                                         folder.value(QStringLiteral("id")).toString());
        // A folder counts as shared unless its section says otherwise. One marked false is left
        // out of m_sharedTops, so it lists as empty and its files answer 404, unless a folder
        // above it is shared.
        if (!id.isEmpty() && folder.value(QStringLiteral("shared")).toBool(true))
            m_sharedTops.insert(id);
    }
}

void DriveService::addRoutes(Router &router)
{
    router.add("GET", QStringLiteral("/gdrive/drive/v3/files"), this, &DriveService::list);
    router.add("GET", QStringLiteral("/gdrive/drive/v3/files/{id}"), [this](const HttpRequest &r, const Router::Params &p) {
        return file(r, p.value(QStringLiteral("id")));
    });
}

// Climbs from the node through its parents until it meets a shared top folder. The walk ends when
// the tree has no node for a parent id, and a null node gives false.
bool DriveService::isShared(const HostTree::Node *node) const
{
    for (const HostTree::Node *n = node; n; n = m_tree.node(n->parentId)) {
        if (m_sharedTops.contains(n->id))
            return true;
    }
    return false;
}

// Builds the complete item; list() cuts it down to the requested keys afterwards. A node without a
// parent gets no "parents", and a folder gets no "size".
QJsonObject DriveService::itemJson(const HostTree::Node *node) const
{
    QJsonObject item{{QStringLiteral("kind"), QStringLiteral("drive#file")},
                     {QStringLiteral("id"), node->id},
                     {QStringLiteral("name"), node->name},
                     {QStringLiteral("mimeType"), node->folder ? kFolderMime : mimeTypeOfName(node->name)},
                     {QStringLiteral("trashed"), false},
                     {QStringLiteral("modifiedTime"), node->modified.toUTC().toString(Qt::ISODateWithMs)}};
    if (!node->parentId.isEmpty())
        item.insert(QStringLiteral("parents"), QJsonArray{node->parentId});
    if (!node->folder)
        item.insert(QStringLiteral("size"), QString::number(node->size)); // Drive gives sizes as text
    return item;
}

HttpResponse DriveService::list(const HttpRequest &request)
{
    if (const auto refused = apiKeyRefusal(request, m_context->deployment.googleApiKey))
        return *refused;
    // This one query form is understood, with the trashed clause optional. Quotes and backslashes
    // in the id are refused, since escapes are not decoded.
    static const QRegularExpression query(QStringLiteral(
        "^\\s*'([^'\\\\]+)'\\s+in\\s+parents(?:\\s+and\\s+trashed\\s*=\\s*(true|false))?\\s*$"));
    const QRegularExpressionMatch m = query.match(request.queryValue(QStringLiteral("q")));
    if (!m.hasMatch())
        return googleApiError(400, QStringLiteral("Invalid Value"), QStringLiteral("invalid"), QStringLiteral("INVALID_ARGUMENT"));
    int pageSize = 100;
    if (request.hasQuery(QStringLiteral("pageSize"))) {
        bool ok = false;
        pageSize = request.queryValue(QStringLiteral("pageSize")).toInt(&ok);
        if (!ok || pageSize < 1)
            return googleApiError(400, QStringLiteral("Invalid value '%1'. Values must be within the range: [1, 1000]")
                                           .arg(request.queryValue(QStringLiteral("pageSize"))),
                                  QStringLiteral("invalid"), QStringLiteral("INVALID_ARGUMENT"));
        // Values over 1000 are lowered quietly, while zero, negative and non-numeric ones were
        // refused above.
        pageSize = qMin(pageSize, 1000);
    }
    QHash<QString, QStringList> fields;
    const QString fieldsParam = request.queryValue(QStringLiteral("fields"));
    // Without a selection the answer has these four keys, and its items carry just the four listed
    // here, so sizes and times must be asked for.
    if (fieldsParam.isEmpty())
        fields = {{QStringLiteral("kind"), {}},
                  {QStringLiteral("incompleteSearch"), {}},
                  {QStringLiteral("nextPageToken"), {}},
                  {QStringLiteral("files"), {QStringLiteral("kind"), QStringLiteral("id"), QStringLiteral("name"),
                                             QStringLiteral("mimeType")}}};
    else if (!parseFields(fieldsParam, &fields))
        return googleApiError(400, QStringLiteral("Invalid field selection %1").arg(fieldsParam),
                              QStringLiteral("invalidParameter"), QStringLiteral("INVALID_ARGUMENT"));

    // A folder nobody shared (or that does not exist) lists as empty for an API key.
    const HostTree::Node *parent = m_tree.node(m.captured(1));
    // Items are reported as not trashed, so a search for trashed ones has to come out empty.
    const bool wantTrashed = m.captured(2) == QLatin1String("true");
    QList<const HostTree::Node *> children;
    if (parent && parent->folder && isShared(parent) && !wantTrashed)
        children = m_tree.children(parent->id);

    int offset = 0;
    const QString pageToken = request.queryValue(QStringLiteral("pageToken"));
    if (!pageToken.isEmpty()) {
        bool ok = false;
        // The token is the start offset as decimal text in URL-safe base64: offset 100 travels as
        // MTAw. Text that does not decode to a non-negative number gets a 400.
        offset = QString::fromLatin1(QByteArray::fromBase64(pageToken.toLatin1(), QByteArray::Base64UrlEncoding)).toInt(&ok);
        if (!ok || offset < 0)
            return googleApiError(400, QStringLiteral("Invalid Value"), QStringLiteral("invalid"), QStringLiteral("INVALID_ARGUMENT"));
    }
    QJsonArray files;
    // An offset at or past the end skips the loop and gives an empty page rather than an error.
    for (int i = offset; i < children.size() && files.size() < pageSize; ++i) {
        const QJsonObject full = itemJson(children[i]);
        const QStringList wanted = fields.value(QStringLiteral("files"));
        QJsonObject item;
        // Requested keys that the item lacks, such as "size" on a folder, are left out without an
        // error.
        for (const QString &key : wanted.isEmpty() ? full.keys() : wanted) {
            if (full.contains(key))
                item.insert(key, full.value(key));
        }
        files.append(item);
    }
    QJsonObject answer;
    if (fields.contains(QStringLiteral("kind")))
        answer.insert(QStringLiteral("kind"), QStringLiteral("drive#fileList"));
    if (fields.contains(QStringLiteral("incompleteSearch")))
        answer.insert(QStringLiteral("incompleteSearch"), false);
    if (fields.contains(QStringLiteral("files")))
        answer.insert(QStringLiteral("files"), files);
    // With 250 children and pages of 100, the third page starts at 200 and holds 50, so no token
    // follows and the client stops. A client that leaves nextPageToken out of its selection is not
    // told that more remains.
    if (fields.contains(QStringLiteral("nextPageToken")) && offset + files.size() < children.size())
        answer.insert(QStringLiteral("nextPageToken"),
                      QString::fromLatin1(QByteArray::number(offset + int(files.size()))
                                              .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
    return HttpResponse::json(200, answer);
}

// Without alt=media the answer is the item's full JSON; the "fields" parameter is not applied
// here.
HttpResponse DriveService::file(const HttpRequest &request, const QString &id)
{
    if (const auto refused = apiKeyRefusal(request, m_context->deployment.googleApiKey))
        return *refused;
    const HostTree::Node *node = m_tree.node(id);
    // An unshared file gets the same 404 as an unknown id, so the answer does not reveal that it
    // exists.
    if (!node || !isShared(node))
        return googleApiError(404, QStringLiteral("File not found: %1.").arg(id), QStringLiteral("notFound"),
                              QStringLiteral("NOT_FOUND"));
    if (request.queryValue(QStringLiteral("alt")) != QLatin1String("media"))
        return HttpResponse::json(200, itemJson(node));
    // A folder has metadata but no content, so this must come before serveFile.
    if (node->folder)
        return googleApiError(403, QStringLiteral("Only files with binary content can be downloaded. Use Export with Docs Editors files."),
                              QStringLiteral("fileNotDownloadable"), QStringLiteral("PERMISSION_DENIED"));
    return serveFile(request, node->absolutePath);
}
