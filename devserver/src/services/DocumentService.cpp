/*
 * Serves the REST document interface of Cloud Firestore from one SQL table, a row per document
 * with its fields as JSON text. Every routed request enters handle(), which checks the resource
 * name, asks refusal() whether the caller may proceed, and only then picks the list, read, write
 * or delete step. Those steps do not look at the caller's rights again, so that order must stay.
 * Reads and writes of single documents share load() and store(), while seed() writes directly,
 * without the access rules. The request quotas are kept in memory between requests.
 */
#include "services/DocumentService.h"

#include "core/Crypto.h"
#include "core/Log.h"
#include "services/DocumentValues.h"
#include "services/HostErrors.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace {

// Compared with the size that DocumentValues::documentSize works out, not with the length of the
// stored JSON. A document of exactly this size is accepted.
constexpr qint64 kMaxDocumentBytes = 1048576;

HttpResponse permissionDenied()
{
    return googleError(403, QStringLiteral("Missing or insufficient permissions."), QStringLiteral("PERMISSION_DENIED"));
}

HttpResponse invalidArgument(const QString &message)
{
    return googleError(400, message, QStringLiteral("INVALID_ARGUMENT"));
}

// Works from the right so that positions still to come do not shift: 1048577 gets a comma at 4,
// then at 1, giving "1,048,577".
QString withThousands(qint64 n)
{
    QString digits = QString::number(n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

// "users/u1/items/x" gives "users/u1/items". store() saves this in the parent column, which is
// what listCollection() selects by.
QString parentOf(const QString &path)
{
    return path.section(QLatin1Char('/'), 0, -2);
}

} // namespace

void DocumentService::addRoutes(Router &router)
{
    const QString pattern = QStringLiteral("/firestore/v1/projects/{project}/databases/{database}/documents/{path*}");
    for (const char *method : {"GET", "PATCH", "DELETE"}) {
        router.add(method, pattern,
                   [this](const HttpRequest &r, const Router::Params &p) { return handle(r, p); });
    }
}

// listCollection() gets the path back by cutting this name at "/documents/", so a change of shape
// here must be made there too.
QString DocumentService::resourceName(const QString &path) const
{
    return QStringLiteral("projects/%1/databases/(default)/documents/%2").arg(m_context->deployment.cloudProjectId, path);
}

HttpResponse DocumentService::handle(const HttpRequest &request, const Router::Params &params)
{
    if (params.value(QStringLiteral("project")) != m_context->deployment.cloudProjectId
        || params.value(QStringLiteral("database")) != QLatin1String("(default)"))
        return googleError(404,
                           QStringLiteral("The project %1 does not exist or it does not contain an active Cloud "
                                          "Datastore or Cloud Firestore database.")
                               .arg(params.value(QStringLiteral("project"))),
                           QStringLiteral("NOT_FOUND"));
    const QString path = params.value(QStringLiteral("path"));
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString &s : segments) {
        // The length limit counts UTF-8 bytes, not characters. A doubled or trailing slash shows
        // up as an empty segment and is refused here, so later steps can rely on non-empty
        // segments.
        if (s.isEmpty() || s == QLatin1String(".") || s.toUtf8().size() > 1500)
            return invalidArgument(QStringLiteral("Invalid resource name \"%1\".").arg(resourceName(path)));
    }
    // Names alternate between collection and document: "users" (1) and "users/u1/items" (3) are
    // collections, "users/u1" (2) is a document.
    const bool collection = segments.size() % 2 == 1;
    if (collection && request.method != "GET" && request.method != "HEAD")
        return invalidArgument(QStringLiteral("Document name \"%1\" has odd number of segments.").arg(resourceName(path)));
    // Comes before any handler, so a caller without rights gets 403 whether or not the document
    // exists.
    if (const auto refused = refusal(request, segments, collection))
        return *refused;
    if (collection)
        return listCollection(request, path);
    if (request.method == "PATCH")
        return patchDocument(request, path);
    if (request.method == "DELETE")
        return deleteDocument(path);
    return getDocument(path);
}

// Returns nothing when the request may go ahead, otherwise the answer to send. Without an
// authorization header uid and email stay empty, which leaves only reading, deleting and marking a
// login code. Paths that no rule names reach the refusal at the end.
std::optional<HttpResponse> DocumentService::refusal(const HttpRequest &request, const QStringList &segments,
                                                      bool collection)
{
    // Who is asking: a signed-in user of the identity service, or nobody. A credential that does
    // not check out is refused before any rule is looked at.
    QString uid;
    QString email;
    if (!request.header("authorization").isEmpty()) {
        QJsonObject claims;
        if (m_context->tokens->verify(TokenService::Kind::Id, request.bearerToken(), &claims)
            != TokenService::Check::Valid)
            return googleError(401,
                               QStringLiteral("Request had invalid authentication credentials. Expected OAuth 2 "
                                              "access token, login cookie or other valid authentication credential."),
                               QStringLiteral("UNAUTHENTICATED"));
        uid = claims.value(QStringLiteral("user_id")).toString();
        email = claims.value(QStringLiteral("email")).toString();
    }
    // users/{uid}/**: only that user.
    if (segments.size() >= 2 && segments[0] == QLatin1String("users")) {
        // The collection "users" itself has one segment, so it never gets here and falls to the
        // final refusal: users cannot be listed.
        if (!uid.isEmpty() && segments[1] == uid)
            return std::nullopt;
        return permissionDenied();
    }
    // loginCodes/{code}: created by a signed-in device for itself, and only where no live code is;
    // read, marked used and deleted by anyone who knows the code; never listed. Every request on a
    // code counts against a limit per client and per code, so that codes cannot be tried one after
    // another by any method.
    if (segments.size() == 2 && segments[0] == QLatin1String("loginCodes") && !collection) {
        const QString path = segments.join(QLatin1Char('/'));
        // Both counters must advance on each request. This result is taken first and the code's
        // counter leads the condition below, so short-circuiting cannot skip either one.
        const bool clientMayAsk = m_codeRequestsByClient.allow(request.peer.toString());
        if (!m_codeRequestsByCode.allow(path) || !clientMayAsk)
            return googleError(429, QStringLiteral("Quota exceeded for requests on login codes."),
                               QStringLiteral("RESOURCE_EXHAUSTED"));
        if (request.method == "GET" || request.method == "HEAD")
            return std::nullopt;
        if (request.method == "DELETE")
            return std::nullopt;
        const QStringList mask = request.queryValues(QStringLiteral("updateMask.fieldPaths"));
        QJsonObject body;
        // Of the routed methods only PATCH is left. A body that does not parse counts as having no
        // fields, which fails both the "used" check and the owner check and ends in 403.
        const QJsonObject sent = request.jsonBody(&body) ? body.value(QStringLiteral("fields")).toObject() : QJsonObject();
        // The mask must be exactly this one field; "used" together with another name falls through
        // and is refused below for having a mask.
        if (mask == QStringList{QStringLiteral("used")}) {
            const bool marksUsed = sent.value(QStringLiteral("used")).toObject().value(QStringLiteral("booleanValue")) == QJsonValue(true);
            // The code must exist already, since patchDocument() creates missing documents and
            // would otherwise store one holding nothing but "used".
            if (marksUsed && load(path))
                return std::nullopt;
            return permissionDenied();
        }
        // The code's user is the writer: by user id, or by e-mail for a device whose session is the
        // back end's (its tokens name the user by e-mail).
        const QString owner = sent.value(QStringLiteral("uid")).toObject().value(QStringLiteral("stringValue")).toString();
        // A mask is refused because a new code has to be sent whole. The test for an empty e-mail
        // matters: without it, a token with no e-mail and a body with no uid would match as two
        // empty strings.
        if (uid.isEmpty() || !mask.isEmpty() || (owner != uid && (email.isEmpty() || owner != email)))
            return permissionDenied();
        // A live code cannot be overwritten, not even by the user who made it; an expired one may
        // be replaced.
        if (const auto existing = load(path); existing && !codeExpired(existing->fields))
            return permissionDenied();
        return std::nullopt;
    }
    return permissionDenied();
}

// A missing or unreadable expiry counts as expired, so such a document does not block its code for
// good.
bool DocumentService::codeExpired(const QJsonObject &fields)
{
    const QDateTime expiresAt = QDateTime::fromString(
        fields.value(QStringLiteral("expiresAt")).toObject().value(QStringLiteral("timestampValue")).toString(),
        Qt::ISODateWithMs);
    return !expiresAt.isValid() || expiresAt < QDateTime::currentDateTimeUtc();
}

// Counts per clock minute, not per sliding minute: second 119 belongs to minute 1 and second 120
// to minute 2, where all counts start again. Clearing the whole table also keeps old names from
// piling up. Refused requests are counted too.
bool DocumentService::RequestQuota::allow(const QString &name)
{
    const qint64 minute = QDateTime::currentSecsSinceEpoch() / 60;
    if (minute != m_minute) {
        m_minute = minute;
        m_requests.clear();
    }
    return ++m_requests[name] <= kCodeRequestsPerMinute;
}

// A failed query and a missing row both come back as nothing, so callers cannot tell them apart.
std::optional<DocumentService::Stored> DocumentService::load(const QString &path) const
{
    QSqlQuery q;
    if (!m_context->db.exec(q, QStringLiteral("SELECT fields, create_time, update_time FROM documents WHERE path = ?"),
                            {path})
        || !q.next())
        return std::nullopt;
    return Stored{QJsonDocument::fromJson(q.value(0).toByteArray()).object(), q.value(1).toString(),
                  q.value(2).toString()};
}

QJsonObject DocumentService::documentJson(const QString &path, const Stored &stored) const
{
    QJsonObject doc{{QStringLiteral("name"), resourceName(path)},
                    {QStringLiteral("createTime"), stored.createTime},
                    {QStringLiteral("updateTime"), stored.updateTime}};
    // A document without fields is sent with no "fields" key at all, not with an empty object.
    if (!stored.fields.isEmpty())
        doc.insert(QStringLiteral("fields"), stored.fields);
    return doc;
}

HttpResponse DocumentService::getDocument(const QString &path)
{
    const auto stored = load(path);
    if (!stored)
        return googleError(404, QStringLiteral("Document \"%1\" not found.").arg(resourceName(path)),
                           QStringLiteral("NOT_FOUND"));
    return HttpResponse::json(200, documentJson(path, *stored));
}

// Pages by position in path order, not by offset, so documents added or removed before that
// position do not shift the next page. Only direct children are listed, because the parent must
// match exactly.
HttpResponse DocumentService::listCollection(const HttpRequest &request, const QString &path)
{
    // Zero, whether sent or by default, means no limit.
    int pageSize = 0;
    if (request.hasQuery(QStringLiteral("pageSize"))) {
        bool ok = false;
        pageSize = request.queryValue(QStringLiteral("pageSize")).toInt(&ok);
        if (!ok || pageSize < 0)
            return invalidArgument(QStringLiteral("pageSize must be a non-negative integer."));
    }
    QString after = QStringLiteral(""); // not null: SQLite compares nothing with NULL
    const QString pageToken = request.queryValue(QStringLiteral("pageToken"));
    if (!pageToken.isEmpty()) {
        QByteArray decoded;
        if (!Crypto::base64UrlDecode(pageToken.toLatin1(), &decoded))
            return invalidArgument(QStringLiteral("Invalid page token."));
        // The token is the path of the last document already sent, and the query continues
        // strictly after it.
        after = QString::fromUtf8(decoded);
    }
    QSqlQuery q;
    m_context->db.exec(q, QStringLiteral("SELECT path, fields, create_time, update_time FROM documents "
                                         "WHERE parent = ? AND path > ? ORDER BY path"),
                       {path, after});
    QJsonArray documents;
    QString nextToken;
    while (q.next()) {
        // Tested with one more row in hand, so a token is given only when something follows. With
        // a page size of 2 and documents a, b, c, reading c ends the page with a token for b; with
        // only a and b there is none.
        if (pageSize > 0 && documents.size() == pageSize) {
            // section() from 1 keeps everything after the first "/documents/", so a path that
            // itself contains a segment "documents" comes back whole.
            nextToken = QString::fromLatin1(Crypto::base64UrlEncode(
                documents.last().toObject().value(QStringLiteral("name")).toString().section(
                    QStringLiteral("/documents/"), 1).toUtf8()));
            break;
        }
        const Stored stored{QJsonDocument::fromJson(q.value(1).toByteArray()).object(), q.value(2).toString(),
                            q.value(3).toString()};
        documents.append(documentJson(q.value(0).toString(), stored));
    }
    QJsonObject answer;
    if (!documents.isEmpty())
        answer.insert(QStringLiteral("documents"), documents);
    if (!nextToken.isEmpty())
        answer.insert(QStringLiteral("nextPageToken"), nextToken);
    return HttpResponse::json(200, answer);
}

// Creates the document when it is missing, unless the precondition forbids it. Everything that can
// be refused is checked before the single store() call, so a rejected request leaves the row as it
// was.
HttpResponse DocumentService::patchDocument(const HttpRequest &request, const QString &path)
{
    QJsonObject body;
    if (!request.jsonBody(&body))
        return invalidArgument(QStringLiteral("Invalid JSON payload received. The body must be a JSON object."));
    QJsonObject sent;
    QString error;
    if (!DocumentValues::normaliseFields(body.value(QStringLiteral("fields")).toObject(), &sent, &error))
        return invalidArgument(error);

    const auto existing = load(path);
    // Three cases: "true" demands an existing document, "false" demands that there is none, and
    // anything else sets no condition.
    const QString exists = request.queryValue(QStringLiteral("currentDocument.exists"));
    if (exists == QLatin1String("true") && !existing)
        return googleError(404, QStringLiteral("No document to update: %1").arg(resourceName(path)),
                           QStringLiteral("NOT_FOUND"));
    if (exists == QLatin1String("false") && existing)
        return googleError(409, QStringLiteral("Document already exists: %1").arg(resourceName(path)),
                           QStringLiteral("ALREADY_EXISTS"));

    QJsonObject fields;
    if (request.hasQuery(QStringLiteral("updateMask.fieldPaths"))) {
        // Only the named fields change: set when sent, removed when not.
        fields = existing ? existing->fields : QJsonObject();
        for (const QString &fieldPath : request.queryValues(QStringLiteral("updateMask.fieldPaths"))) {
            QStringList segments;
            if (!DocumentValues::parseFieldPath(fieldPath, &segments))
                return invalidArgument(QStringLiteral("Invalid field path \"%1\" in the update mask.").arg(fieldPath));
            const QJsonValue value = DocumentValues::valueAt(sent, segments);
            // A typed value is an object, such as {"stringValue": "a"}, so anything else means the
            // field was not sent. With a mask of a and b and only a in the body, a is set, b is
            // removed and the other stored fields stay.
            if (value.isObject())
                DocumentValues::setValueAt(fields, segments, value);
            else
                DocumentValues::removeValueAt(fields, segments);
        }
    } else {
        fields = sent; // without a mask the document becomes exactly what was sent
    }

    // Measured after merging, since a small masked change can push a large stored document over
    // the limit.
    const qint64 size = DocumentValues::documentSize(path.split(QLatin1Char('/')), fields);
    if (size > kMaxDocumentBytes)
        return invalidArgument(QStringLiteral("Document '%1' cannot be written because its size (%2 bytes) exceeds "
                                              "the maximum allowed size of 1,048,576 bytes.")
                                   .arg(resourceName(path), withThousands(size)));

    const QString now = DocumentValues::nowTimestamp();
    // A new document gets the same time twice; an existing one keeps its creation time, which has
    // to be carried over because store() replaces the whole row.
    const Stored stored{fields, existing ? existing->createTime : now, now};
    if (!store(path, stored))
        return googleError(500, QStringLiteral("Internal error."), QStringLiteral("INTERNAL"));
    qCInfo(lcDocs).noquote() << QStringLiteral("[firestore] %1 %2 (%3 bytes)")
                                    .arg(existing ? QStringLiteral("updated") : QStringLiteral("created"), path)
                                    .arg(size);
    // A write without a signed-in user (marking a login code used) is answered with the fields it
    // wrote alone: the rest of the document (a code's tokens) is not the writer's to read back.
    if (request.header("authorization").isEmpty() && request.hasQuery(QStringLiteral("updateMask.fieldPaths"))) {
        Stored written = stored;
        // Emptied first and then filled from the merged fields, so a field the mask removed is
        // simply absent. Marking a code used is answered with "used" and nothing else.
        written.fields = QJsonObject();
        for (const QString &fieldPath : request.queryValues(QStringLiteral("updateMask.fieldPaths"))) {
            QStringList segments;
            // The result can be ignored: each of these paths was parsed above, and a bad one has
            // already ended the request.
            DocumentValues::parseFieldPath(fieldPath, &segments);
            const QJsonValue value = DocumentValues::valueAt(fields, segments);
            if (value.isObject())
                DocumentValues::setValueAt(written.fields, segments, value);
        }
        return HttpResponse::json(200, documentJson(path, written));
    }
    return HttpResponse::json(200, documentJson(path, stored));
}

// Writes every column, so the caller must pass the complete fields and both times; anything left
// out of them is lost.
bool DocumentService::store(const QString &path, const Stored &stored)
{
    QSqlQuery q;
    return m_context->db.exec(q,
                              QStringLiteral("INSERT OR REPLACE INTO documents (path, parent, fields, create_time, "
                                             "update_time) VALUES (?, ?, ?, ?, ?)"),
                              {path, parentOf(path),
                               QString::fromUtf8(QJsonDocument(stored.fields).toJson(QJsonDocument::Compact)),
                               stored.createTime, stored.updateTime});
}

// Puts a document in place at the server's own request. An existing one keeps its contents except
// for the top-level fields named in refresh: with refresh [a], stored {a: 1, b: 2} and seed {a: 5,
// b: 6} end as {a: 5, b: 2}. False means a path that names no document, fields that do not
// normalise, or a failed write.
bool DocumentService::seed(const QString &path, const QJsonObject &fields, const QStringList &refresh)
{
    QJsonObject normalised;
    QString error;
    if (path.split(QLatin1Char('/')).size() % 2 != 0 || !DocumentValues::normaliseFields(fields, &normalised, &error))
        return false;
    const QString now = DocumentValues::nowTimestamp();
    std::optional<Stored> existing = load(path);
    if (!existing)
        return store(path, {normalised, now, now});
    // An existing document counts as success and is left alone, so its later changes survive
    // another seeding.
    if (refresh.isEmpty())
        return true;
    // A name in refresh that the seed does not contain removes the field, because inserting an
    // undefined value into a QJsonObject deletes the key.
    for (const QString &name : refresh)
        existing->fields.insert(name, normalised.value(name));
    existing->updateTime = now;
    return store(path, *existing);
}

// Answers the same way whether or not the document was there, so a delete can be repeated. Only
// this exact path goes; documents in collections below it remain.
HttpResponse DocumentService::deleteDocument(const QString &path)
{
    QSqlQuery q;
    m_context->db.exec(q, QStringLiteral("DELETE FROM documents WHERE path = ?"), {path});
    return HttpResponse::json(200, QJsonObject());
}
