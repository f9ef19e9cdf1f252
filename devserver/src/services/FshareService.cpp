/*
 * Plays the Fshare login, download and folder listing calls over a local folder tree. login checks
 * the application key and an account, then stores a session in m_sessions; download needs that
 * session's id from the cookie and its token from the body before it turns a file address into a
 * ticket link. folder lists children page by page and needs no session. Folders, protected paths
 * and accounts are read once in the constructor, and expireSession drops a session early so that
 * later downloads need a new login.
 */
#include "services/FshareService.h"

#include "core/Crypto.h"
#include "core/Log.h"
#include "services/HostErrors.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Counted from the login; a download does not extend it.
constexpr int kSessionHours = 8;

// The HTTP status and the code in the body are separate and can differ: a missing session is 401
// with code 201, and a password request is 200 with code 123. Clients have to read the code.
HttpResponse fshareAnswer(int status, int code, const QString &message)
{
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("msg"), message}});
}

// Returns the first cookie with exactly this name, or an empty string when there is none.
QString cookieValue(const QByteArray &cookieHeader, const QByteArray &name)
{
    for (const QByteArray &part : cookieHeader.split(';')) {
        const QByteArray trimmed = part.trimmed();
        // The equals sign is part of the test, so looking for session_id does not pick up
        // session_id2.
        if (trimmed.startsWith(name + '='))
            return QString::fromLatin1(trimmed.mid(name.size() + 1));
    }
    return {};
}

} // namespace

FshareService::FshareService(Context *context)
    : m_context(context)
    , m_tree(HostTree::IdStyle::Fshare, QStringLiteral("fshare"))
{
    const QJsonObject section = context->section(QStringLiteral("fshare"));
    for (const QJsonValue &v : section.value(QStringLiteral("folders")).toArray()) {
        const QJsonObject folder = v.toObject();
        const QString id = m_tree.addTop(context->mediaRoot, folder.value(QStringLiteral("dir")).toString(),
                                         folder.value(QStringLiteral("linkcode")).toString());
        if (!id.isEmpty())
            m_topFolders.insert(id);
    }
    // These entries are compared as exact text with a node's mediaPath, so they must be written in
    // the same form.
    for (const QJsonValue &v : section.value(QStringLiteral("protected")).toArray())
        m_protected.insert(v.toString());
    for (const QJsonValue &v : section.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject a = v.toObject();
        // The account list holds a password hash, which login checks with verifyPassword; the
        // hashing is done once, at construction.
        m_accounts.append({a.value(QStringLiteral("email")).toString(),
                           Crypto::hashPassword(a.value(QStringLiteral("password")).toString())});
    }
}

void FshareService::addRoutes(Router &router)
{
    router.add("POST", QStringLiteral("/fshare-api/api/user/login"), this, &FshareService::login);
    router.add("POST", QStringLiteral("/fshare-api/api/session/download"), this, &FshareService::download);
    router.add("GET", QStringLiteral("/fshare-web/api/v3/files/folder"), this, &FshareService::folder);
}

// Sessions are keyed by id, so finding one by its token takes a walk over them all. It returns
// right after erasing, since the iterator is no longer valid then. False means nothing matched.
bool FshareService::expireSession(const QString &tokenOrSessionId)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (it.key() == tokenOrSessionId || it->token == tokenOrSessionId) {
            m_sessions.erase(it);
            return true;
        }
    }
    return false;
}

// The checks run in a fixed order: body, application key, user agent, then account. A request with
// several faults gets the answer for the first.
HttpResponse FshareService::login(const HttpRequest &request)
{
    QJsonObject body;
    if (!request.jsonBody(&body))
        return fshareAnswer(400, 400, QStringLiteral("Invalid request body"));
    // The application key is tied to the application: the one the back end hands out, or the
    // program's built-in fallback.
    const QString appKey = body.value(QStringLiteral("app_key")).toString();
    const QString configuredKey = m_context->section(QStringLiteral("backend"))
                                      .value(QStringLiteral("fshareConfig")).toObject()
                                      .value(QStringLiteral("fshare_app_key")).toString();
    // The empty test comes first because a key missing from the configuration also reads as an
    // empty string, and a request without app_key would otherwise equal it.
    if (appKey.isEmpty() || (appKey != configuredKey && appKey != m_context->deployment.fshareFallbackAppKey))
        return fshareAnswer(400, 400, QStringLiteral("Application for vip is not valid!"));
    if (request.header("user-agent").isEmpty())
        return fshareAnswer(400, 400, QStringLiteral("User agent is required"));
    const QString email = body.value(QStringLiteral("user_email")).toString().trimmed();
    const QString password = body.value(QStringLiteral("password")).toString();
    for (const Account &account : m_accounts) {
        if (account.email.compare(email, Qt::CaseInsensitive) != 0)
            continue;
        // A wrong password ends the search and falls through to the same 405 as an unknown email,
        // so the answer does not tell which was wrong. If an email is listed twice, only the first
        // entry counts.
        if (!Crypto::verifyPassword(password, account.passwordHash))
            break;
        // The id and the token are drawn separately, and download asks for both. A new login
        // leaves the account's earlier sessions in place.
        const QString sessionId = Crypto::randomText(26, u"abcdefghijklmnopqrstuvwxyz0123456789");
        const QString token = QString::fromLatin1(Crypto::randomBytes(20).toHex());
        m_sessions.insert(sessionId, {token, account.email, QDateTime::currentDateTimeUtc().addSecs(kSessionHours * 3600)});
        qCInfo(lcHosts).noquote() << QStringLiteral("[fshare] %1 signed in").arg(account.email);
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("code"), 200},
                                                   {QStringLiteral("msg"), QStringLiteral("Login successfully!")},
                                                   {QStringLiteral("token"), token},
                                                   {QStringLiteral("session_id"), sessionId}});
    }
    return fshareAnswer(405, 405, QStringLiteral("Authenticate fail!"));
}

HttpResponse FshareService::download(const HttpRequest &request)
{
    QJsonObject body;
    if (!request.jsonBody(&body))
        return fshareAnswer(400, 400, QStringLiteral("Invalid request body"));
    const QString sessionId = cookieValue(request.header("cookie"), "session_id");
    const auto session = m_sessions.constFind(sessionId);
    // The end test must stay first, as the other two read through the iterator. An unknown id, an
    // expired session and a wrong token give the same answer.
    if (session == m_sessions.cend() || session->expires < QDateTime::currentDateTimeUtc()
        || session->token != body.value(QStringLiteral("token")).toString())
        return fshareAnswer(401, 201, QStringLiteral("Not logged in yet!"));
    static const QRegularExpression fileUrl(QStringLiteral("/file/([A-Za-z0-9]+)"));
    // Only the path of the address is searched, so a query string after the code is ignored:
    // /file/ABC123?x=1 gives ABC123.
    const QRegularExpressionMatch m = fileUrl.match(QUrl(body.value(QStringLiteral("url")).toString()).path());
    const HostTree::Node *node = m.hasMatch() ? m_tree.node(m.captured(1)) : nullptr;
    if (!node)
        return fshareAnswer(404, 404, QStringLiteral("File not found"));
    if (node->folder)
        return fshareAnswer(400, 400, QStringLiteral("Not a file"));
    // Code 123 tells the client to ask for a password and send the request again with it. The path
    // is looked up for the file itself, so an entry naming a folder does not cover the files in
    // it.
    if (m_protected.contains(node->mediaPath) && body.value(QStringLiteral("password")).toString().isEmpty())
        return fshareAnswer(200, 123, QStringLiteral("Password required"));
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("location"),
                                                m_context->tickets->link(request.origin(), node->mediaPath)}});
}

// A bad linkcode and the code of a file both give 404. The body uses "message" where fshareAnswer
// would write "msg", so it is built by hand.
HttpResponse FshareService::folder(const HttpRequest &request)
{
    const HostTree::Node *node = m_tree.node(request.queryValue(QStringLiteral("linkcode")));
    if (!node || !node->folder)
        return HttpResponse::json(404, QJsonObject{{QStringLiteral("code"), 404},
                                                   {QStringLiteral("message"), QStringLiteral("Folder not found")}});
    bool ok = false;
    int perPage = request.queryValue(QStringLiteral("per-page")).toInt(&ok);
    // Unusable paging values fall back to defaults instead of failing: per-page=0 becomes 50,
    // per-page=500 becomes 100, and page=0 becomes 1.
    if (!ok || perPage < 1)
        perPage = 50;
    perPage = qMin(perPage, 100);
    int page = request.queryValue(QStringLiteral("page")).toInt(&ok);
    if (!ok || page < 1)
        page = 1;
    // Page 3 at 50 per page starts at index 100. A page past the end gives empty items, with the
    // totals still filled in.
    const QList<const HostTree::Node *> children = m_tree.children(node->id);
    QJsonArray items;
    // In 64 bits: a page far past the end (page=30000000) must not wrap round to a negative index.
    for (qint64 i = (qint64(page) - 1) * perPage; i < children.size() && items.size() < perPage; ++i) {
        const HostTree::Node *child = children[i];
        // Derived from the linkcode, so an entry keeps the same id from one request to the next
        // without it being stored.
        QJsonObject item{{QStringLiteral("id"), Crypto::sha256Hex(child->id.toUtf8()).left(10)},
                         {QStringLiteral("linkcode"), child->id},
                         {QStringLiteral("name"), child->name},
                         {QStringLiteral("type"), child->folder ? 0 : 1},
                         {QStringLiteral("size"), double(child->size)},
                         {QStringLiteral("secure"), m_protected.contains(child->mediaPath) ? 1 : 0},
                         {QStringLiteral("public"), 1},
                         {QStringLiteral("modified"), double(child->modified.toSecsSinceEpoch())}};
        if (!child->folder)
            item.insert(QStringLiteral("mimetype"), mimeTypeOfName(child->name));
        items.append(item);
    }
    // Rounds up: 101 children at 50 per page give (101 + 49) / 50 = 3 pages, and an empty folder
    // gives 0.
    const int pageCount = int((children.size() + perPage - 1) / perPage);
    return HttpResponse::json(200, QJsonObject{
        {QStringLiteral("items"), items},
        {QStringLiteral("_meta"), QJsonObject{{QStringLiteral("totalCount"), int(children.size())},
                                              {QStringLiteral("pageCount"), pageCount},
                                              {QStringLiteral("currentPage"), page},
                                              {QStringLiteral("perPage"), perPage}}},
    });
}
