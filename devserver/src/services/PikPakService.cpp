/*
 * Imitates the drive host's sign-in, listing and file endpoints over local media folders. A client
 * first gets a captcha token for one action, signs in with it for an access token, and then needs
 * both the access token and a fresh captcha token for the listing or file it asks for. Captcha and
 * page tokens carry their data in signed text and are not stored, while access tokens live in a
 * table in memory. Both signed kinds use one random key made at construction, so a new instance
 * accepts none issued before it. Drive requests are confined to the subtree of the account's top
 * folder.
 */
#include "services/PikPakService.h"

#include "core/Crypto.h"
#include "core/Log.h"
#include "services/HostErrors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Used both for the expiry inside the token and for the expires_in reported to the client, so the
// two agree.
constexpr int kCaptchaSeconds = 300;
constexpr int kAccessSeconds = 7200;
// Ten minutes, applied in both directions: a client clock may run ahead or behind by that much.
constexpr qint64 kClockSkewMs = 10 * 60 * 1000;

// The numeric code in the body is separate from the HTTP status: a wrong password, for example, is
// status 400 with code 4022.
HttpResponse pikpakError(int status, const QString &error, int code, const QString &description)
{
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("error"), error},
                                                  {QStringLiteral("error_code"), code},
                                                  {QStringLiteral("error_description"), description}});
}

// The result is the encoded payload, a dot and the encoded HMAC. base64url never contains a dot,
// so openTicket() can split on it. The HMAC covers the encoded text rather than the JSON, so
// checking it needs no second serialisation that would have to match byte for byte.
QString signedTicket(const QByteArray &key, const QJsonObject &payload)
{
    const QByteArray body = Crypto::base64UrlEncode(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(body + '.' + Crypto::base64UrlEncode(Crypto::hmacSha256(key, body)));
}

// Writes `payload` only after the signature matches. A signed body that is not a JSON object would
// come out as an empty object, so callers still have to check the fields they rely on. Those
// fields also tell the two kinds of ticket apart: captcha tokens hold "a", "d" and "e", page
// tokens "p" and "o".
bool openTicket(const QByteArray &key, const QString &ticket, QJsonObject *payload)
{
    const QList<QByteArray> parts = ticket.toLatin1().split('.');
    QByteArray signature, body;
    if (parts.size() != 2 || !Crypto::base64UrlDecode(parts[1], &signature) || !Crypto::base64UrlDecode(parts[0], &body)
        || !Crypto::constantTimeEquals(signature, Crypto::hmacSha256(key, parts[0])))
        return false;
    *payload = QJsonDocument::fromJson(body).object();
    return true;
}

} // namespace

PikPakService::PikPakService(Context *context)
    : m_context(context)
    , m_captchaKey(Crypto::randomBytes(32))
    , m_tree(HostTree::IdStyle::PikPak, QStringLiteral("pikpak"))
{
    const QJsonObject section = context->section(QStringLiteral("pikpak"));
    for (const QJsonValue &v : section.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject a = v.toObject();
        // The id returned here becomes the account's topId, the point that listFiles() and file()
        // must reach when they walk up from a node.
        const QString top = m_tree.addTop(context->mediaRoot, a.value(QStringLiteral("dir")).toString());
        m_accounts.append({a.value(QStringLiteral("email")).toString(),
                           Crypto::hashPassword(a.value(QStringLiteral("password")).toString()),
                           QStringLiteral("ZE") + Crypto::sha256Hex(a.value(QStringLiteral("email")).toString().toUtf8()).left(14),
                           top});
    }
    const QJsonObject forms = section.value(QStringLiteral("linkForms")).toObject();
    // Keys are compared with a node's mediaPath as they stand, so the configuration must spell
    // paths in the same form. The same holds for the trashed list below.
    for (auto it = forms.begin(); it != forms.end(); ++it)
        m_linkForms.insert(it.key(), it.value().toString());
    for (const QJsonValue &v : section.value(QStringLiteral("trashed")).toArray())
        m_trashed.insert(v.toString());
}

void PikPakService::addRoutes(Router &router)
{
    // The action strings checked in the handlers leave out the first path segment: this sign-in
    // route is "POST:/v1/auth/signin" there, without "/pikpak-user".
    router.add("POST", QStringLiteral("/pikpak-user/v1/shield/captcha/init"), this, &PikPakService::captchaInit);
    router.add("POST", QStringLiteral("/pikpak-user/v1/auth/signin"), this, &PikPakService::signIn);
    router.add("GET", QStringLiteral("/pikpak-drive/drive/v1/files"), this, &PikPakService::listFiles);
    router.add("GET", QStringLiteral("/pikpak-drive/drive/v1/files/{id}"),
               [this](const HttpRequest &r, const Router::Params &p) { return file(r, p.value(QStringLiteral("id"))); });
}

// Starts from the joined text and replaces it with the MD5 of itself plus a salt, once per salt.
// With salts s1 and s2 the result is "1." and md5(md5(text + s1) + s2), so the order of the salts
// matters. The literal "undefined" is part of the signed text; changing it changes the signature.
QString PikPakService::captchaSign(const QString &deviceId, const QString &timestamp) const
{
    const Deployment &d = m_context->deployment;
    QString text = d.pikpakClientId + QStringLiteral("undefined") + d.pikpakPackageName + deviceId + timestamp;
    for (const QString &salt : d.pikpakCaptchaSalts)
        text = Crypto::md5Hex((text + salt).toUtf8());
    return QStringLiteral("1.") + text;
}

HttpResponse PikPakService::captchaInit(const HttpRequest &request)
{
    QJsonObject body;
    if (!request.jsonBody(&body))
        return pikpakError(400, QStringLiteral("invalid_argument"), 3, QStringLiteral("The body must be a JSON object"));
    if (body.value(QStringLiteral("client_id")).toString() != m_context->deployment.pikpakClientId)
        return pikpakError(400, QStringLiteral("invalid_client"), 4002, QStringLiteral("Unknown client"));
    const QString deviceId = body.value(QStringLiteral("device_id")).toString();
    // The header and the body must name the same device, because captchaRefusal() later compares
    // the token with the header alone.
    if (deviceId.isEmpty() || QString::fromLatin1(request.header("x-device-id")) != deviceId)
        return pikpakError(400, QStringLiteral("invalid_argument"), 3, QStringLiteral("device_id must match x-device-id"));
    // Takes an upper-case method, a colon and a path with at least one character after its slash:
    // "GET:/drive/v1/files" passes, "get:/drive" and "GET:/" do not.
    static const QRegularExpression actionPattern(QStringLiteral("^(GET|POST|PATCH|DELETE):/\\S+$"));
    const QString action = body.value(QStringLiteral("action")).toString();
    if (!actionPattern.match(action).hasMatch())
        return pikpakError(400, QStringLiteral("invalid_argument"), 3, QStringLiteral("Invalid action"));
    const QJsonObject meta = body.value(QStringLiteral("meta")).toObject();
    // Kept as the text the client sent, since captchaSign() hashes that text. A JSON number would
    // read as an empty string here and fail the conversion below.
    const QString timestamp = meta.value(QStringLiteral("timestamp")).toString();
    bool ok = false;
    const qint64 ms = timestamp.toLongLong(&ok);
    if (!ok || qAbs(ms - QDateTime::currentMSecsSinceEpoch()) > kClockSkewMs)
        return pikpakError(400, QStringLiteral("captcha_invalid"), 4002, QStringLiteral("Invalid timestamp"));
    if (meta.value(QStringLiteral("captcha_sign")).toString() != captchaSign(deviceId, timestamp)
        || meta.value(QStringLiteral("package_name")).toString() != m_context->deployment.pikpakPackageName)
        return pikpakError(400, QStringLiteral("captcha_invalid"), 4002, QStringLiteral("Invalid captcha sign"));
    // The token carries its own action, device and expiry in seconds, which is all
    // captchaRefusal() needs to judge it later. The "ck0." prefix lies outside the signed part.
    const QString token = QStringLiteral("ck0.") + signedTicket(m_captchaKey,
        {{QStringLiteral("a"), action},
         {QStringLiteral("d"), deviceId},
         {QStringLiteral("e"), QDateTime::currentSecsSinceEpoch() + kCaptchaSeconds}});
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("captcha_token"), token},
                                               {QStringLiteral("expires_in"), kCaptchaSeconds},
                                               {QStringLiteral("url"), QString()}});
}

// The prefix and signature are tested first, so the payload fields are read only from a ticket
// that opened. The action must match exactly, and a token is still accepted during the second
// equal to its expiry. Nothing records its use, so it can serve again for the same action until
// then.
std::optional<HttpResponse> PikPakService::captchaRefusal(const HttpRequest &request, const QString &action) const
{
    const QString token = QString::fromLatin1(request.header("x-captcha-token"));
    QJsonObject payload;
    if (!token.startsWith(QLatin1String("ck0.")) || !openTicket(m_captchaKey, token.mid(4), &payload)
        || payload.value(QStringLiteral("a")).toString() != action
        || payload.value(QStringLiteral("d")).toString() != QString::fromLatin1(request.header("x-device-id"))
        || qint64(payload.value(QStringLiteral("e")).toDouble()) < QDateTime::currentSecsSinceEpoch())
        return pikpakError(403, QStringLiteral("captcha_invalid"), 9, QStringLiteral("Verification is required"));
    return std::nullopt;
}

HttpResponse PikPakService::signIn(const HttpRequest &request)
{
    // Runs before the body is read, so without a valid captcha token a client learns nothing about
    // its credentials.
    if (const auto refused = captchaRefusal(request, QStringLiteral("POST:/v1/auth/signin")))
        return *refused;
    QJsonObject body;
    if (!request.jsonBody(&body))
        return pikpakError(400, QStringLiteral("invalid_argument"), 3, QStringLiteral("The body must be a JSON object"));
    if (body.value(QStringLiteral("client_id")).toString() != m_context->deployment.pikpakClientId)
        return pikpakError(400, QStringLiteral("invalid_client"), 4002, QStringLiteral("Unknown client"));
    // The email is trimmed and compared without regard to case; the password is used exactly as
    // sent.
    const QString email = body.value(QStringLiteral("username")).toString().trimmed();
    const QString password = body.value(QStringLiteral("password")).toString();
    for (const Account &account : m_accounts) {
        if (account.email.compare(email, Qt::CaseInsensitive) != 0)
            continue;
        if (!Crypto::verifyPassword(password, account.passwordHash))
            break;
        const QString accessToken = Crypto::randomBase64Url(48);
        // Stores the account's top folder with the token, so later requests find their drive
        // without looking up the account again.
        m_tokens.insert(accessToken, {account.topId, QDateTime::currentDateTimeUtc().addSecs(kAccessSeconds)});
        qCInfo(lcHosts).noquote() << QStringLiteral("[pikpak] %1 signed in").arg(account.email);
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("token_type"), QStringLiteral("Bearer")},
                                                   {QStringLiteral("access_token"), accessToken},
                                                   {QStringLiteral("refresh_token"), Crypto::randomBase64Url(32)},
                                                   {QStringLiteral("expires_in"), kAccessSeconds},
                                                   {QStringLiteral("sub"), account.userId}});
    }
    return pikpakError(400, QStringLiteral("invalid_account_or_password"), 4022,
                       QStringLiteral("The account or password is incorrect"));
}

// A request without a bearer token fails the lookup just as an unknown one does. `topId` is
// written only on success. Expiry is judged here on each request, so a token that
// expireAccessToken() removed and one that ran out get the same 401.
std::optional<HttpResponse> PikPakService::accountOf(const HttpRequest &request, QString *topId) const
{
    const auto it = m_tokens.constFind(request.bearerToken());
    if (it == m_tokens.cend() || it->expires < QDateTime::currentDateTimeUtc())
        return pikpakError(401, QStringLiteral("unauthenticated"), 16, QStringLiteral("Unauthenticated"));
    *topId = it->topId;
    return std::nullopt;
}

QJsonObject PikPakService::itemJson(const HostTree::Node *node) const
{
    return {{QStringLiteral("kind"), node->folder ? QStringLiteral("drive#folder") : QStringLiteral("drive#file")},
            {QStringLiteral("id"), node->id},
            {QStringLiteral("parent_id"), node->parentId},
            {QStringLiteral("name"), node->name},
            {QStringLiteral("size"), QString::number(node->size)},
            {QStringLiteral("mime_type"), node->folder ? QString() : mimeTypeOfName(node->name)},
            {QStringLiteral("phase"), QStringLiteral("PHASE_TYPE_COMPLETE")},
            {QStringLiteral("trashed"), m_trashed.contains(node->mediaPath)},
            {QStringLiteral("created_time"), node->modified.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("modified_time"), node->modified.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("thumbnail_link"), QString()}};
}

HttpResponse PikPakService::listFiles(const HttpRequest &request)
{
    QString topId;
    if (const auto refused = accountOf(request, &topId))
        return *refused;
    if (const auto refused = captchaRefusal(request, QStringLiteral("GET:/drive/v1/files")))
        return *refused;
    const QString parentParam = request.queryValue(QStringLiteral("parent_id"));
    const QString parentId = parentParam.isEmpty() ? topId : parentParam;
    const HostTree::Node *parent = m_tree.node(parentId);
    // Only folders of the signed-in account's drive.
    const HostTree::Node *walk = parent;
    // Climbs from the requested folder towards the root. It starts at the folder itself, so the
    // account's top folder is accepted; a climb that runs out of nodes leaves `walk` null, and the
    // request gets the same 404 as an unknown id.
    while (walk && walk->id != topId)
        walk = m_tree.node(walk->parentId);
    if (!parent || !parent->folder || !walk)
        return pikpakError(404, QStringLiteral("file_not_found"), 5, QStringLiteral("File not found"));

    bool onlyComplete = false, onlyUntrashed = false;
    const QString filters = request.queryValue(QStringLiteral("filters"));
    if (!filters.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(filters.toUtf8());
        if (!doc.isObject())
            return pikpakError(400, QStringLiteral("invalid_argument"), 3, QStringLiteral("Invalid filters"));
        onlyComplete = doc.object().value(QStringLiteral("phase")).toObject().value(QStringLiteral("eq")).toString()
                       == QLatin1String("PHASE_TYPE_COMPLETE");
        // Only a JSON false matches. A missing filter is an undefined value and the text "false"
        // is a string, so with either of them trashed items stay in the listing.
        onlyUntrashed = doc.object().value(QStringLiteral("trashed")).toObject().value(QStringLiteral("eq")) == QJsonValue(false);
    }
    Q_UNUSED(onlyComplete) // every demo item is complete
    bool ok = false;
    int limit = request.queryValue(QStringLiteral("limit")).toInt(&ok);
    // A missing, non-numeric or non-positive limit becomes 100, and anything above 500 is cut to
    // 500. A limit of 0 would otherwise give empty pages whose token never advances.
    if (!ok || limit < 1)
        limit = 100;
    limit = qMin(limit, 500);
    int offset = 0;
    const QString pageToken = request.queryValue(QStringLiteral("page_token"));
    if (!pageToken.isEmpty()) {
        QJsonObject payload;
        // The token is bound to the folder it was issued for, so an offset cannot be carried over
        // to another one. A ticket without "p" fails here too, as the parent id it is compared
        // with is not empty.
        if (!openTicket(m_captchaKey, pageToken, &payload) || payload.value(QStringLiteral("p")).toString() != parentId)
            return pikpakError(400, QStringLiteral("invalid_argument"), 3, QStringLiteral("Invalid page_token"));
        offset = payload.value(QStringLiteral("o")).toInt();
        if (offset < 0)
            return pikpakError(400, QStringLiteral("invalid_argument"), 3, QStringLiteral("Invalid page_token"));
    }
    QList<const HostTree::Node *> children;
    // Filtering comes before paging: the offset counts the children left after the filter. The
    // token does not hold the filters, so a client has to repeat them with each page or it may
    // skip or repeat items.
    for (const HostTree::Node *child : m_tree.children(parentId)) {
        if (!onlyUntrashed || !m_trashed.contains(child->mediaPath))
            children << child;
    }
    QJsonArray files;
    for (int i = offset; i < children.size() && files.size() < limit; ++i)
        files.append(itemJson(children[i]));
    QString next;
    // With 250 children and a limit of 100 the tokens carry 100 and then 200; the third page ends
    // at 250 and leaves the token empty, which marks the end.
    if (offset + files.size() < children.size())
        next = signedTicket(m_captchaKey, {{QStringLiteral("p"), parentId}, {QStringLiteral("o"), offset + int(files.size())}});
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("kind"), QStringLiteral("drive#fileList")},
                                               {QStringLiteral("next_page_token"), next},
                                               {QStringLiteral("files"), files},
                                               {QStringLiteral("version"), QString()},
                                               {QStringLiteral("version_outdated"), false}});
}

HttpResponse PikPakService::file(const HttpRequest &request, const QString &id)
{
    QString topId;
    if (const auto refused = accountOf(request, &topId))
        return *refused;
    // The id is part of the action, so each file needs a captcha token of its own.
    if (const auto refused = captchaRefusal(request, QStringLiteral("GET:/drive/v1/files/") + id))
        return *refused;
    const HostTree::Node *node = m_tree.node(id);
    const HostTree::Node *walk = node;
    // The same climb as in listFiles(), but here the node may also be a file.
    while (walk && walk->id != topId)
        walk = m_tree.node(walk->parentId);
    if (!node || !walk)
        return pikpakError(404, QStringLiteral("file_not_found"), 5, QStringLiteral("File not found"));
    QJsonObject item = itemJson(node);
    QJsonArray medias;
    QJsonObject links;
    QString webContentLink;
    if (!node->folder) {
        // The lifetime given to the ticket and the expiry reported on the next line must stay
        // equal, or clients would trust a dead link or drop a live one.
        const QString url = m_context->tickets->link(request.origin(), node->mediaPath, 3600);
        const QString expire = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate);
        const QJsonObject link{{QStringLiteral("url"), url}, {QStringLiteral("token"), QString()},
                               {QStringLiteral("expire"), expire}};
        // A file without a configured form uses "medias". Just one of the three places gets the
        // link; any other value, such as "none", leaves them all empty, which lets a client be
        // tried against a file with no link.
        const QString form = m_linkForms.value(node->mediaPath, QStringLiteral("medias"));
        if (form == QLatin1String("medias"))
            medias.append(QJsonObject{{QStringLiteral("media_id"), node->id.left(12)},
                                      {QStringLiteral("media_name"), QStringLiteral("Original")},
                                      {QStringLiteral("link"), link}});
        else if (form == QLatin1String("links"))
            links.insert(QStringLiteral("application/octet-stream"), link);
        else if (form == QLatin1String("web_content_link"))
            webContentLink = url;
    }
    // Inserted for folders as well, so the three fields are present in each answer, if only as
    // empty values.
    item.insert(QStringLiteral("medias"), medias);
    item.insert(QStringLiteral("links"), links);
    item.insert(QStringLiteral("web_content_link"), webContentLink);
    return HttpResponse::json(200, item);
}
