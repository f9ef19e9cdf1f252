#include "core/services/FirebaseSyncService.h"

#include "app/AppContainer.h"
#include "core/net/ApiClient.h"
#include "core/net/HttpClient.h"
#include "core/services/CloudEndpoints.h"
#include "core/services/DeviceIdService.h"
#include "core/services/FirebaseTokenService.h"
#include "core/services/FirestoreCodec.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/JsonWriter.h"
#include "core/utils/JwtHelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcSync, "ciravo.sync")

namespace {

constexpr qint64 kCacheMarginSeconds = 60;
constexpr qint64 kStoredIdTokenSeconds = 3300;
constexpr int kListedSessions = 5;

const QString kGroups = QStringLiteral("groups");
const QString kFiles = QStringLiteral("files");

// A host's credential fields in the app document, in the order they are written.
struct HostFields {
    const char *name; // for the log
    QStringList keys;
};
const HostFields kFshare{"Fshare", {QStringLiteral("fshareEmail"), QStringLiteral("fsharePassword")}};
const HostFields kPikPak{"PikPak", {QStringLiteral("pikpakEmail"), QStringLiteral("pikpakPassword")}};
const HostFields kWebDav{"WebDAV",
                         {QStringLiteral("webdavServerUrl"), QStringLiteral("webdavUsername"),
                          QStringLiteral("webdavPassword")}};

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

void writeStringField(JsonWriter &w, const QString &key, const QString &value)
{
    w.key(key).beginObject().field(u"stringValue", value).endObject();
}

void appendStringField(QString &out, const QString &key, const QString &value)
{
    out += QLatin1Char(',') + JsonWriter::quoted(key) + QLatin1String(":{\"stringValue\":") + JsonWriter::quoted(value)
        + QLatin1Char('}');
}

// "key":{"arrayValue":{"values":[...]}} with each record's JSON form as a map value.
template <typename Record>
void appendRecords(QString &out, const QString &key, const QList<Record> &records)
{
    out += JsonWriter::quoted(key) + QLatin1String(":{\"arrayValue\":{\"values\":[");
    bool first = true;
    for (const Record &record : records) {
        const qsizetype mark = out.size();
        if (!first)
            out += QLatin1Char(',');
        // A record the codec cannot type would make the whole body unreadable: it stays out.
        if (!FirestoreCodec::appendTypedValue(out, record.toJsonString())) {
            out.truncate(mark);
            qCWarning(lcSync).noquote() << "[Sync] ⚠️ Left an unwritable record of" << key << "out of the push";
            continue;
        }
        first = false;
    }
    out += QLatin1String("]}}");
}

template <typename Record>
QList<Record> recordsOf(const QJsonObject &fields, const QString &key, int *dropped)
{
    QList<Record> records;
    const QJsonArray values =
        fields.value(key).toObject().value(QLatin1String("arrayValue")).toObject().value(QLatin1String("values")).toArray();
    records.reserve(values.size());
    for (const QJsonValue &element : values) {
        const QJsonObject map = element.toObject().value(QLatin1String("mapValue")).toObject().value(QLatin1String("fields")).toObject();
        if (auto record = Record::fromJson(FirestoreCodec::fromFirestoreFields(map))) {
            records.append(std::move(record).value());
        } else {
            if (++*dropped == 1)
                qCWarning(lcSync).noquote() << "[Sync] ⚠️ Dropped an unreadable record of" << key << "-" << record.error();
        }
    }
    return records;
}

} // namespace

FirebaseSyncService::FirebaseSyncService(AppSettings settings, ApiClient *api, TokenStorage *tokens,
                                         FirebaseTokenService *exchange, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_api(api)
    , m_tokens(tokens)
    , m_exchange(exchange)
    , m_http(new HttpClient(HttpClientOptions{.connectTimeout = kServiceConnectTimeout, .receiveTimeout = kServiceReceiveTimeout}, this))
{
}

FirebaseSyncService::~FirebaseSyncService() = default;

QString FirebaseSyncService::appDocumentPath() const
{
    return QStringLiteral("users/") + m_uid.value_or(QString()) + QStringLiteral("/apps/ciravo");
}

QString FirebaseSyncService::platformLabel()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QSysInfo::kernelType();
#endif
}

void FirebaseSyncService::signOut()
{
    m_idToken.reset();
    m_uid.reset();
    m_expiresAt.reset();
}

QCoro::Task<bool> FirebaseSyncService::isLoggedIn()
{
    if (!m_tokens)
        co_return false;
    const std::optional<QString> token = co_await m_tokens->getToken();
    co_return token.has_value();
}

QCoro::Task<bool> FirebaseSyncService::ensureSignedIn()
{
    QPointer<FirebaseSyncService> self(this);
    if (m_idToken && m_uid && m_expiresAt && QDateTime::currentDateTime() < *m_expiresAt) {
        qCDebug(lcSync).noquote() << "[Sync] ✅ Cached token for " + *m_uid;
        co_return true;
    }
    if (!m_tokens || !m_exchange)
        co_return false;

    // 1. A stored refresh token gives a fresh identity token.
    const std::optional<QString> refresh = co_await m_tokens->getRefreshToken();
    if (!self || !m_tokens || !m_exchange)
        co_return false;
    if (refresh) {
        const FirebaseTokenResult result = co_await m_exchange->mintIdTokenFromRefreshToken(*refresh);
        if (!self || !m_tokens)
            co_return false;
        if (result.status == FirebaseTokenStatus::success && result.idToken) {
            m_idToken = result.idToken;
            m_uid = result.uid ? result.uid : JwtHelper::uid(*result.idToken);
            m_expiresAt = QDateTime::currentDateTime().addSecs(result.expiresIn - kCacheMarginSeconds);
            TokenStorage *tokens = m_tokens;
            co_await tokens->saveToken(*result.idToken);
            if (result.refreshToken)
                co_await tokens->saveRefreshToken(*result.refreshToken);
            if (!self)
                co_return false;
            qCInfo(lcSync).noquote() << "[Sync] ✅ Refreshed ID token for " + m_uid.value_or(QString());
            co_return true;
        }
        qCInfo(lcSync).noquote() << "[Sync] ⚠️ Refresh token exchange failed — falling back";
    }

    // 2. The stored session token.
    const std::optional<QString> token = co_await m_tokens->getToken();
    if (!self)
        co_return false;
    if (!token) {
        qCInfo(lcSync).noquote() << "[Sync] ⚠️ No JWT — skipping Firebase sign-in";
        co_return false;
    }

    // 3. A back-end session token is traded for an identity token.
    if (!CloudEndpoints::isIdentityToken(m_settings, *token)) {
        try {
            qCInfo(lcSync).noquote() << "[Sync] 🔑 Getting Firebase custom token...";
            if (!m_api || !m_exchange)
                co_return false;
            const QString custom = co_await m_api->getFirebaseToken();
            if (!self || !m_exchange)
                co_return false;
            const FirebaseTokenResult result = co_await m_exchange->signInWithFirebaseCustomToken(custom);
            if (!self || !m_tokens)
                co_return false;
            if (result.status != FirebaseTokenStatus::success || !result.idToken) {
                qCWarning(lcSync).noquote() << QStringLiteral("[Sync] ❌ Custom token sign-in failed (%1)")
                                                   .arg(CloudEndpoints::statusText(result.status));
                co_return false;
            }
            const std::optional<QString> uid = result.uid ? result.uid : JwtHelper::uid(*result.idToken);
            if (!uid || uid->isEmpty()) {
                qCWarning(lcSync).noquote() << "[Sync] ❌ uid missing in response";
                co_return false;
            }
            m_idToken = result.idToken;
            m_uid = uid;
            m_expiresAt = QDateTime::currentDateTime().addSecs(result.expiresIn - kCacheMarginSeconds);
            if (result.refreshToken)
                co_await m_tokens->saveRefreshToken(*result.refreshToken);
            if (!self)
                co_return false;
            qCInfo(lcSync).noquote() << "[Sync] ✅ Signed in as " + *m_uid;
            co_return true;
        } catch (const std::exception &e) {
            if (self)
                qCWarning(lcSync).noquote() << "[Sync] ❌ Sign-in error: " + errorText(e);
            co_return false;
        }
    }

    // 4. The session token is an identity token already.
    const std::optional<QString> uid = JwtHelper::uid(*token);
    if (!uid || uid->isEmpty()) {
        qCWarning(lcSync).noquote() << "[Sync] ❌ Could not extract uid from Firebase ID token";
        co_return false;
    }
    m_idToken = token;
    m_uid = uid;
    m_expiresAt = QDateTime::currentDateTime().addSecs(kStoredIdTokenSeconds);
    qCInfo(lcSync).noquote() << "[Sync] ✅ Using Firebase ID token for " + *uid;
    co_return true;
}

QStringList FirebaseSyncService::updateMask(const PushCredentials &credentials)
{
    QStringList mask{kGroups, kFiles};
    if (credentials.fshare)
        mask += kFshare.keys;
    if (credentials.pikpak)
        mask += kPikPak.keys;
    if (credentials.webdav)
        mask += kWebDav.keys;
    return mask;
}

QByteArray FirebaseSyncService::pushBody(const QList<MediaFile> &files, const QList<MediaGroup> &groups,
                                         const PushCredentials &credentials)
{
    QString out = QStringLiteral("{\"fields\":{");
    appendRecords(out, kGroups, groups);
    out += QLatin1Char(',');
    appendRecords(out, kFiles, files);
    if (const auto &c = credentials.fshare) {
        appendStringField(out, kFshare.keys[0], c->email);
        appendStringField(out, kFshare.keys[1], c->password);
    }
    if (const auto &c = credentials.pikpak) {
        appendStringField(out, kPikPak.keys[0], c->email);
        appendStringField(out, kPikPak.keys[1], c->password);
    }
    if (const auto &c = credentials.webdav) {
        appendStringField(out, kWebDav.keys[0], c->serverUrl);
        appendStringField(out, kWebDav.keys[1], c->username);
        appendStringField(out, kWebDav.keys[2], c->password);
    }
    out += QLatin1String("}}");
    return out.toUtf8();
}

QCoro::Task<PushResult> FirebaseSyncService::push(QList<MediaFile> files, QList<MediaGroup> groups)
{
    QPointer<FirebaseSyncService> self(this);
    const bool signedIn = co_await ensureSignedIn();
    if (!self || !signedIn || !hasSession() || !m_tokens)
        co_return PushResult{PushResult::Status::notSignedIn, {}};

    try {
        TokenStorage *tokens = m_tokens;
        PushCredentials credentials;
        credentials.fshare = co_await tokens->getFshareCredentials();
        if (self && m_tokens)
            credentials.pikpak = co_await tokens->getPikPakCredentials();
        if (self && m_tokens)
            credentials.webdav = co_await tokens->getWebDavCredentials();
        if (!self || !hasSession())
            co_return PushResult{PushResult::Status::notSignedIn, {}};

        qCInfo(lcSync).noquote() << QStringLiteral("[Sync] ⬆️ Pushing %1 files, %2 groups...").arg(files.size()).arg(groups.size());
        auto request = CloudEndpoints::request("PATCH", CloudEndpoints::documentUrl(m_settings, appDocumentPath()), m_idToken);
        for (const QString &field : updateMask(credentials))
            request->query.append({QStringLiteral("updateMask.fieldPaths"), field});
        request->setHeader("Content-Type", "application/json");
        request->body = pushBody(files, groups, credentials);

        HttpOutcome outcome = co_await m_http->fetch(request);
        if (!self)
            co_return PushResult{PushResult::Status::failed, QStringLiteral("the sync service was closed")};
        if (const auto *failure = std::get_if<HttpFailure>(&outcome)) {
            qCWarning(lcSync).noquote() << "[Sync] ❌ Push error: " + failure->message;
            co_return PushResult{PushResult::Status::failed, failure->message};
        }
        const HttpResponse &response = std::get<HttpResponse>(outcome);
        if (response.statusCode == 200) {
            qCInfo(lcSync).noquote() << "[Sync] ✅ Push OK";
            co_return PushResult{PushResult::Status::written, {}};
        }
        const QString body = QString::fromUtf8(response.body);
        qCWarning(lcSync).noquote() << QStringLiteral("[Sync] ❌ Push failed %1: %2").arg(response.statusCode).arg(body);
        const QString reason = response.json().toObject().value(QLatin1String("error")).toObject()
                                   .value(QLatin1String("message")).toString();
        co_return PushResult{PushResult::Status::failed,
                             QStringLiteral("%1: %2").arg(response.statusCode).arg(reason.isEmpty() ? body : reason)};
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "[Sync] ❌ Push error: " + errorText(e);
        co_return PushResult{PushResult::Status::failed, errorText(e)};
    }
}

CloudLibrary FirebaseSyncService::libraryFromFields(const QJsonObject &fields)
{
    int dropped = 0;
    CloudLibrary library;
    library.groups = recordsOf<MediaGroup>(fields, kGroups, &dropped);
    library.files = recordsOf<MediaFile>(fields, kFiles, &dropped);
    if (dropped > 1)
        qCWarning(lcSync).noquote() << "[Sync] ⚠️ Dropped" << dropped << "unreadable records of the cloud document";
    return library;
}

QCoro::Task<> FirebaseSyncService::storeSuggestions(QJsonObject fields)
{
    QPointer<FirebaseSyncService> self(this);
    for (const HostFields *host : {&kFshare, &kPikPak, &kWebDav}) {
        QStringList values;
        for (const QString &key : host->keys) {
            // A value that is not text counts as missing: it cannot be a credential.
            const QJsonValue value = FirestoreCodec::fromFirestoreValue(fields.value(key));
            if (value.isString() && !value.toString().isEmpty())
                values.append(value.toString());
        }
        if (!self || !m_tokens)
            co_return;
        TokenStorage *tokens = m_tokens;
        const bool complete = values.size() == host->keys.size();
        if (host == &kFshare) {
            if (complete)
                co_await tokens->saveSuggestedFshareCredentials(values[0], values[1]);
            else
                co_await tokens->deleteSuggestedFshareCredentials();
        } else if (host == &kPikPak) {
            if (complete)
                co_await tokens->saveSuggestedPikPakCredentials(values[0], values[1]);
            else
                co_await tokens->deleteSuggestedPikPakCredentials();
        } else {
            if (complete)
                co_await tokens->saveSuggestedWebDavCredentials(values[0], values[1], values[2]);
            else
                co_await tokens->deleteSuggestedWebDavCredentials();
        }
        if (!self)
            co_return;
        if (complete)
            qCInfo(lcSync).noquote() << QStringLiteral("[Sync] ✅ Saved %1 credentials from cloud: %2")
                                            .arg(QLatin1String(host->name), values[0]);
        else
            qCInfo(lcSync).noquote() << QStringLiteral("[Sync] 🗑️ Cleared %1 credentials from cloud").arg(QLatin1String(host->name));
    }
}

QCoro::Task<std::optional<CloudLibrary>> FirebaseSyncService::pull()
{
    QPointer<FirebaseSyncService> self(this);
    const bool signedIn = co_await ensureSignedIn();
    if (!self || !signedIn || !hasSession())
        co_return std::nullopt;
    try {
        qCInfo(lcSync).noquote() << "[Sync] ⬇️ Pulling from Firestore...";
        auto request = CloudEndpoints::request("GET", CloudEndpoints::documentUrl(m_settings, appDocumentPath()), m_idToken);
        HttpOutcome outcome = co_await m_http->fetch(request);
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
        if (!document.isObject()) {
            qCWarning(lcSync).noquote() << "[Sync] ❌ Pull error: the document is not a JSON object ("
                    + parseError.errorString() + QLatin1Char(')');
            co_return std::nullopt;
        }
        const QJsonObject fields = document.object().value(QLatin1String("fields")).toObject();
        CloudLibrary library = libraryFromFields(fields);
        co_await storeSuggestions(fields);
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

QCoro::Task<> FirebaseSyncService::recordLoginSession(QString deviceId)
{
    QPointer<FirebaseSyncService> self(this);
    const bool signedIn = co_await ensureSignedIn();
    if (!self || !signedIn || !hasSession())
        co_return;
    try {
        auto request = CloudEndpoints::request(
            "PATCH", CloudEndpoints::documentUrl(m_settings, appDocumentPath() + QStringLiteral("/sessions/") + deviceId),
            m_idToken);
        JsonWriter w;
        w.beginObject().key(u"fields").beginObject();
        writeStringField(w, QStringLiteral("appLabel"), QStringLiteral("Ciravo Desktop"));
        writeStringField(w, QStringLiteral("platformLabel"), platformLabel());
        w.key(u"updatedAt").beginObject()
            .field(u"timestampValue", CloudEndpoints::utcTimestamp(QDateTime::currentDateTimeUtc()))
            .endObject();
        w.endObject().endObject();
        request->setHeader("Content-Type", "application/json");
        request->body = w.text().toUtf8();
        HttpOutcome outcome = co_await m_http->fetch(request);
        if (const auto *failure = std::get_if<HttpFailure>(&outcome))
            qCWarning(lcSync).noquote() << "[Sync] ⚠️ recordLoginSession failed: " + failure->message;
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "[Sync] ⚠️ recordLoginSession failed: " + errorText(e);
    }
}

QCoro::Task<QList<LoginSessionRecord>> FirebaseSyncService::fetchLoginSessions()
{
    QPointer<FirebaseSyncService> self(this);
    const bool signedIn = co_await ensureSignedIn();
    if (!self || !signedIn || !hasSession())
        co_return {};
    try {
        auto request = CloudEndpoints::request(
            "GET", CloudEndpoints::documentUrl(m_settings, appDocumentPath() + QStringLiteral("/sessions")), m_idToken);
        HttpOutcome outcome = co_await m_http->fetch(request);
        if (!self)
            co_return {};
        if (const auto *failure = std::get_if<HttpFailure>(&outcome)) {
            qCWarning(lcSync).noquote() << "[Sync] ⚠️ fetchLoginSessions failed: " + failure->message;
            co_return {};
        }
        const HttpResponse &response = std::get<HttpResponse>(outcome);
        if (response.statusCode != 200)
            co_return {};
        QList<LoginSessionRecord> sessions;
        const QJsonArray documents = response.json().toObject().value(QLatin1String("documents")).toArray();
        for (const QJsonValue &d : documents) {
            const QJsonObject document = d.toObject();
            const QJsonObject fields = FirestoreCodec::fromFirestoreFields(document.value(QLatin1String("fields")).toObject());
            LoginSessionRecord record;
            record.deviceId = document.value(QLatin1String("name")).toString().section(QLatin1Char('/'), -1);
            record.appLabel = fields.value(QLatin1String("appLabel")).toString();
            record.platformLabel = fields.value(QLatin1String("platformLabel")).toString();
            record.updatedAt = QDateTime::fromString(fields.value(QLatin1String("updatedAt")).toString(), Qt::ISODateWithMs);
            if (!record.updatedAt.isValid())
                record.updatedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
            sessions.append(record);
        }
        std::stable_sort(sessions.begin(), sessions.end(),
                         [](const LoginSessionRecord &a, const LoginSessionRecord &b) { return a.updatedAt > b.updatedAt; });
        co_return sessions.mid(0, kListedSessions);
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "[Sync] ⚠️ fetchLoginSessions failed: " + errorText(e);
        co_return {};
    }
}

QCoro::Task<> recordCurrentDeviceSession(AppContainer &container)
{
    QPointer<AppContainer> guard(&container);
    try {
        const QString deviceId = co_await container.deviceIdService()->getDeviceId();
        if (!guard)
            co_return;
        co_await container.firebaseSync()->recordLoginSession(deviceId);
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "[Sync] ⚠️ recordCurrentDeviceSession failed: " + errorText(e);
    }
}
