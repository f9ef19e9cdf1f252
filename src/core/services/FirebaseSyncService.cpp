/*
 * Keeps the library's cloud document in step with this device: a push patches files, groups and
 * host accounts into one document, a pull reads them back. Sign-in is left to the identity object
 * and login records to the sessions object, both sharing the service's HTTP client. Push and pull
 * need a session first, then build the request, send it through the identity and turn the outcome
 * into a result or an empty optional. Since the service can be destroyed while a coroutine waits,
 * a QPointer to it is checked after waits before members are used again.
 */
#include "core/services/FirebaseSyncService.h"

#include "core/hosts/SourceHosts.h"
#include "core/net/HttpClient.h"
#include "core/services/CloudEndpoints.h"
#include "core/services/CloudIdentity.h"
#include "core/services/DeviceIdService.h"
#include "core/services/LoginSessions.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/UrlRedaction.h"

#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSync, "ciravo.sync")

namespace {

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Logs nothing for a count of 0, the record itself for 1, and for more, say 3, the number and only
// the first record, so that a large batch gives a single line.
void logSkipped(const char *what, const SkippedRecords &skipped)
{
    if (skipped.count == 1)
        qCWarning(lcSync).noquote() << "[Sync] ⚠️" << what << "one record -" << skipped.first;
    else if (skipped.count > 1)
        qCWarning(lcSync).noquote() << "[Sync] ⚠️" << what << skipped.count << "records, the first -" << skipped.first;
}

// A service's answer to a push, fit for the log and the library's notice: the host accounts the
// push carried never appear in it (a service may quote the values it refused), nor any address
// beyond its scheme and host.
QString withoutCredentials(QString text, const CloudCredentials &credentials)
{
    for (const QStringList &values : credentials) {
        for (const QString &value : values) {
            // QString::replace with an empty search text would insert the ellipsis around each
            // character, so an account with a blank value must be passed over.
            if (!value.isEmpty())
                text.replace(value, QStringLiteral("…"));
        }
    }
    // Runs after the replacements: a stored value may itself be a server address, and once
    // shortened to scheme and host it would no longer match the text.
    return redactUrls(text);
}

} // namespace

// The sessions object is handed m_identity and m_http, so both must be declared before m_sessions
// in the class: members are initialised in declaration order, whatever the order written here.
FirebaseSyncService::FirebaseSyncService(AppSettings settings, ApiClient *api, TokenStorage *tokens,
                                         SessionRefresh *session, FirebaseTokenService *exchange, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_tokens(tokens)
    , m_http(new HttpClient(HttpClientOptions{.connectTimeout = kServiceConnectTimeout, .receiveTimeout = kServiceReceiveTimeout}, this))
    , m_identity(new CloudIdentity(settings, api, tokens, session, exchange, this))
    , m_sessions(new LoginSessions(settings, m_identity, m_http, this))
{
}

FirebaseSyncService::~FirebaseSyncService() = default;

QCoro::Task<bool> FirebaseSyncService::ensureSignedIn()
{
    return m_identity->ensureSignedIn();
}

QCoro::Task<bool> FirebaseSyncService::isLoggedIn()
{
    return m_identity->isLoggedIn();
}

void FirebaseSyncService::signOut()
{
    m_identity->signOut();
}

std::optional<QString> FirebaseSyncService::cachedUid() const
{
    return m_identity->uid();
}

// Not a coroutine itself: it hands back the task of the sessions object, so a failure surfaces
// where the caller awaits it.
QCoro::Task<> FirebaseSyncService::recordLoginSession(QString deviceId)
{
    return m_sessions->record(std::move(deviceId));
}

QCoro::Task<QList<LoginSessionRecord>> FirebaseSyncService::fetchLoginSessions()
{
    return m_sessions->fetch();
}

// Gathers the accounts kept on this device, keyed by host. A host without an account is absent
// from the map rather than present with an empty list. If the service or the token storage goes
// away midway, the loop stops and what was read so far is returned, so a caller must check its own
// guard afterwards, as push does.
QCoro::Task<CloudCredentials> FirebaseSyncService::storedCredentials()
{
    QPointer<FirebaseSyncService> self(this);
    CloudCredentials credentials;
    for (const SourceHosts::Row *host : SourceHosts::withAccounts()) {
        if (!self || !m_tokens)
            break;
        if (std::optional<QStringList> account = co_await m_tokens->getAccount(host->host))
            credentials.insert(host->host, std::move(*account));
    }
    co_return credentials;
}

// Files, groups and credentials go out in one PATCH. `kept` describes what an earlier read could
// not understand, and both the mask and the body take it into account. The sign-in stands outside
// the try block, so an exception from it reaches the caller, while later ones become a failed
// result.
QCoro::Task<PushResult> FirebaseSyncService::push(QList<MediaFile> files, QList<MediaGroup> groups, UnreadableRecords kept)
{
    QPointer<FirebaseSyncService> self(this);
    const bool signedIn = co_await ensureSignedIn();
    if (!self || !signedIn || !m_identity->hasSession() || !m_tokens)
        co_return PushResult{PushResult::Status::notSignedIn, {}};

    try {
        const CloudCredentials credentials = co_await storedCredentials();
        // Reading the accounts may suspend, and the user may sign out meanwhile. No wait lies
        // between this check and the use of the uid below, which is dereferenced without another
        // test.
        if (!self || !m_identity->hasSession())
            co_return PushResult{PushResult::Status::notSignedIn, {}};

        qCInfo(lcSync).noquote() << QStringLiteral("[Sync] ⬆️ Pushing %1 files, %2 groups...").arg(files.size()).arg(groups.size());
        auto request = CloudEndpoints::request(
            "PATCH", CloudEndpoints::documentUrl(m_settings, CloudDocumentCodec::appDocumentPath(*m_identity->uid())),
            m_identity->idToken());
        for (auto shape = kept.otherShapes.cbegin(); shape != kept.otherShapes.cend(); ++shape)
            qCWarning(lcSync).noquote() << QStringLiteral("[Sync] ⚠️ Left out of the push: the cloud document's \"%1\" is a %2, not a list; it stays as it is")
                                               .arg(shape.key(), shape.value());
        // Firestore changes only the fields named in the mask and deletes one that is named but
        // missing from the body. Mask and body must therefore be built from the same credentials
        // and `kept`.
        for (const QString &field : CloudDocumentCodec::updateMask(credentials, kept))
            request->query.append({QStringLiteral("updateMask.fieldPaths"), field});
        request->setHeader("Content-Type", "application/json");
        SkippedRecords skipped;
        // Records that cannot be written are left out and logged; the push goes on and can still
        // end as written.
        request->body = CloudDocumentCodec::pushBody(files, groups, credentials, &skipped, kept);
        logSkipped("Left out of the push", skipped);

        HttpOutcome outcome = co_await m_identity->send(m_http, request);
        if (!self)
            co_return PushResult{PushResult::Status::failed, QStringLiteral("the sync service was closed")};
        if (const auto *failure = std::get_if<HttpFailure>(&outcome)) {
            const QString error = withoutCredentials(failure->message, credentials);
            qCWarning(lcSync).noquote() << "[Sync] ❌ Push error: " + error;
            co_return PushResult{PushResult::Status::failed, error};
        }
        const HttpResponse &response = std::get<HttpResponse>(outcome);
        // Only 200 counts as written; another status, even in the 2xx range, is reported as
        // failed.
        if (response.statusCode == 200) {
            qCInfo(lcSync).noquote() << "[Sync] ✅ Push OK";
            co_return PushResult{PushResult::Status::written, {}};
        }
        const QString body = withoutCredentials(QString::fromUtf8(response.body), credentials);
        qCWarning(lcSync).noquote() << QStringLiteral("[Sync] ❌ Push failed %1: %2").arg(response.statusCode).arg(body);
        // Missing keys or a body that is not JSON give an empty string here, and the result then
        // falls back to the whole body. A 403 with the message "denied" reads "403: denied".
        const QString reason = withoutCredentials(response.json().toObject().value(QLatin1String("error")).toObject()
                                                      .value(QLatin1String("message")).toString(),
                                                  credentials);
        co_return PushResult{PushResult::Status::failed,
                             QStringLiteral("%1: %2").arg(response.statusCode).arg(reason.isEmpty() ? body : reason)};
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "[Sync] ❌ Push error: " + errorText(e);
        co_return PushResult{PushResult::Status::failed, errorText(e)};
    }
}

// Makes the suggested accounts mirror the cloud: a host found there is saved, one not found has
// its suggestion deleted. These are separate calls from the getAccount that push reads.
QCoro::Task<> FirebaseSyncService::storeSuggestions(CloudCredentials found)
{
    QPointer<FirebaseSyncService> self(this);
    for (const SourceHosts::Row *host : SourceHosts::withAccounts()) {
        if (!self || !m_tokens)
            co_return;
        const auto account = found.constFind(host->host);
        if (account != found.cend())
            co_await m_tokens->saveSuggestedAccount(host->host, *account);
        else
            co_await m_tokens->deleteSuggestedAccount(host->host);
        if (!self)
            co_return;
        // The account's first value names it: the e-mail, or the WebDAV server's address.
        if (account != found.cend())
            qCInfo(lcSync).noquote() << QStringLiteral("[Sync] ✅ Saved %1 credentials from cloud: %2")
                                            .arg(host->label, redactUrls(account->value(0)));
        else
            qCInfo(lcSync).noquote() << QStringLiteral("[Sync] 🗑️ Cleared %1 credentials from cloud").arg(host->label);
    }
}

// Answers nothing when not signed in, when no document exists, or on failure; the log tells these
// apart. Those early exits come before the suggestions are stored, so a failed request or a 404
// leaves them as they were.
QCoro::Task<std::optional<CloudLibrary>> FirebaseSyncService::pull()
{
    QPointer<FirebaseSyncService> self(this);
    const bool signedIn = co_await ensureSignedIn();
    if (!self || !signedIn || !m_identity->hasSession())
        co_return std::nullopt;
    try {
        qCInfo(lcSync).noquote() << "[Sync] ⬇️ Pulling from Firestore...";
        auto request = CloudEndpoints::request(
            "GET", CloudEndpoints::documentUrl(m_settings, CloudDocumentCodec::appDocumentPath(*m_identity->uid())),
            m_identity->idToken());
        HttpOutcome outcome = co_await m_identity->send(m_http, request);
        if (!self)
            co_return std::nullopt;
        if (const auto *failure = std::get_if<HttpFailure>(&outcome)) {
            qCWarning(lcSync).noquote() << "[Sync] ❌ Pull error: " + failure->message;
            co_return std::nullopt;
        }
        const HttpResponse &response = std::get<HttpResponse>(outcome);
        if (response.statusCode == 404) {
            qCInfo(lcSync).noquote() << "[Sync] ⚠️ No document yet";
            co_return std::nullopt;
        }
        if (response.statusCode != 200) {
            qCWarning(lcSync).noquote() << QStringLiteral("[Sync] ❌ Pull failed %1").arg(response.statusCode);
            co_return std::nullopt;
        }
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
        // Also catches valid JSON of another kind: `[]` parses without error yet is no object, and
        // the parse error logged then reports no error.
        if (!document.isObject()) {
            qCWarning(lcSync).noquote() << "[Sync] ❌ Pull error: the document is not a JSON object ("
                    + parseError.errorString() + QLatin1Char(')');
            co_return std::nullopt;
        }
        const QJsonObject fields = document.object().value(QLatin1String("fields")).toObject();
        SkippedRecords dropped;
        // What could not be read travels in library.unreadable, so that a later push can be given
        // it and preserve it.
        CloudLibrary library = CloudDocumentCodec::libraryFromFields(fields, &dropped);
        logSkipped("Kept unread (written back unchanged by every push)", dropped);
        for (auto shape = library.unreadable.otherShapes.cbegin(); shape != library.unreadable.otherShapes.cend(); ++shape)
            qCWarning(lcSync).noquote() << QStringLiteral("[Sync] ⚠️ The cloud document's \"%1\" is a %2, not a list: not read, and left untouched by every push")
                                               .arg(shape.key(), shape.value());
        // Awaited inside the try block, so a storage exception makes the whole pull answer
        // nothing, although the library was already decoded.
        co_await storeSuggestions(CloudDocumentCodec::credentialsFromFields(fields));
        if (!self)
            co_return std::nullopt;
        qCInfo(lcSync).noquote() << QStringLiteral("[Sync] ✅ Pulled %1 files, %2 groups")
                                        .arg(library.files.size())
                                        .arg(library.groups.size());
        co_return library;
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "[Sync] ❌ Pull error: " + errorText(e);
        co_return std::nullopt;
    }
}

// Best effort: an exception from either step is logged and goes no further. `deviceIds` must not
// be null, whereas a null or destroyed `sync` ends the task quietly once the id has arrived.
QCoro::Task<> recordCurrentDeviceSession(DeviceIdService *deviceIds, FirebaseSyncService *sync)
{
    QPointer<FirebaseSyncService> guard(sync);
    try {
        const QString deviceId = co_await deviceIds->getDeviceId();
        if (!guard)
            co_return;
        co_await sync->recordLoginSession(deviceId);
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "[Sync] ⚠️ recordCurrentDeviceSession failed: " + errorText(e);
    }
}
