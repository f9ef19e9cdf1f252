/*
 * Moves a signed-in session from one device to another through a short-lived Firestore document
 * whose name is the code. generateCode() finds the user in the token, obtains an identity token
 * for the write if it needs one, and stores the session. consumeCode() fetches the document, lets
 * LoginCodeDocument::read() judge it, marks it used and schedules its deletion. Both are
 * coroutines that may outlive the service, so they hold a QPointer to it and test that before
 * touching members after a wait.
 */
#include "core/services/LoginCodeService.h"

#include "core/l10n/FixedTexts.h"
#include "core/net/ApiClient.h"
#include "core/net/HttpClient.h"
#include "core/services/CloudEndpoints.h"
#include "core/net/FirebaseTokenService.h"
#include "core/services/FirestoreCodec.h"
#include "core/services/ServiceError.h"
#include "core/utils/JsonWriter.h"
#include "core/utils/JwtHelper.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTimer>

Q_LOGGING_CATEGORY(lcLoginCode, "ciravo.logincode")

namespace {

// Writes one field in Firestore's REST form, where the value sits under the name of its type:
// "uid": {"stringValue": "abc"}.
void writeTyped(JsonWriter &w, const QString &key, QStringView type, const QString &value)
{
    w.key(key).beginObject().field(type, value).endObject();
}

} // namespace

LoginCodeService::LoginCodeService(AppSettings settings, ApiClient *api, FirebaseTokenService *exchange, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_api(api)
    , m_exchange(exchange)
    , m_http(new HttpClient(HttpClientOptions{}, this))
{
}

LoginCodeService::~LoginCodeService() = default;

QString LoginCodeService::_randomCode()
{
    QString code;
    // bounded() excludes its upper limit, so the index runs from 0 to 31 over the 32 symbols. The
    // alphabet has no I, O, 0 or 1, which are easily confused when read aloud or typed.
    for (int i = 0; i < kCodeLength; ++i)
        code += kAlphabet.at(QRandomGenerator::system()->bounded(int(kAlphabet.size())));
    return code;
}

// Drops separators and other characters instead of rejecting them, so " ab-2c" becomes "AB2C". The
// result may have any length, and the caller must check it. Since only A-Z and 0-9 remain, the
// input cannot add a slash or a query to the document URL.
QString LoginCodeService::normalizedCode(const QString &input)
{
    QString code;
    for (QChar c : input.trimmed().toUpper()) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            code += c;
    }
    return code;
}

bool LoginCodeService::_isFirebaseIdToken(const QString &token) const
{
    return CloudEndpoints::isIdentityToken(m_settings, token);
}

QString LoginCodeService::codeUrl(const QString &code) const
{
    return CloudEndpoints::documentUrl(m_settings, QStringLiteral("loginCodes/") + code);
}

QCoro::Task<QString> LoginCodeService::generateCode(QString token, std::optional<QString> refreshToken)
{
    QPointer<LoginCodeService> self(this);

    // 1. Who is signed in, from the token's payload.
    const qsizetype parts = token.split(QLatin1Char('.')).size();
    // Taken from the original token, before any exchange, because that is the token the document
    // will carry and read() compares its user with the uid field.
    const std::optional<QString> uid = LoginCodeDocument::userOf(token);
    const auto payload = JwtHelper::payload(token);
    // A payload without a text email gives an empty string, which is still written below and
    // accepted by read().
    const QString email = payload ? payload->value(QLatin1String("email")).toString() : QString();
    if (parts != 3)
        qCWarning(lcLoginCode).noquote() << "[LoginCode] Token is not a 3-part JWT: length=" + QString::number(parts);
    else if (!payload)
        qCWarning(lcLoginCode).noquote() << "[LoginCode] JWT decode error: the payload is not base64url-encoded JSON";
    else
        qCInfo(lcLoginCode).noquote() << "[LoginCode] Decoded JWT payload: uid=" + uid.value_or(QStringLiteral("null"))
                + ", email=" + email;
    if (!uid)
        throw ServiceError(FixedTexts::userFromTokenFailed());

    // 2. The document database takes identity tokens only; a back-end token is traded for one.
    QString authorising = token;
    if (!_isFirebaseIdToken(token)) {
        qCInfo(lcLoginCode).noquote() << "[LoginCode] Exchanging custom token for Firebase ID Token...";
        try {
            const QString custom = co_await m_api->getFirebaseToken();
            // The service or the exchange may have been destroyed during the wait, so both are
            // tested before m_exchange is used.
            if (!self || !m_exchange)
                throw ServiceError(FixedTexts::loginCodeFailed(QStringLiteral("the service was closed")));
            const FirebaseTokenResult result = co_await m_exchange->signInWithFirebaseCustomToken(custom);
            if (result.status == FirebaseTokenStatus::success && result.idToken) {
                authorising = *result.idToken;
                qCInfo(lcLoginCode).noquote() << "[LoginCode] Successfully obtained Firebase ID Token for Firestore write";
            } else {
                // A failed exchange does not end the call: the write is tried with the original
                // token, and a refusal then shows as a status other than 200.
                qCWarning(lcLoginCode).noquote() << "[LoginCode] Failed to exchange custom token: "
                        + CloudEndpoints::statusText(result.status);
            }
        } catch (const ServiceError &) {
            // Passed on unchanged, so that the error for a closed service is not logged as a
            // failed exchange and followed by a write.
            throw;
        } catch (const std::exception &e) {
            qCWarning(lcLoginCode).noquote() << "[LoginCode] Error exchanging token: " + QString::fromUtf8(e.what());
        }
        // Needed again because the handler above may have been reached after the service was
        // destroyed, and the next step uses members.
        if (!self)
            throw ServiceError(FixedTexts::loginCodeFailed(QStringLiteral("the service was closed")));
    }

    // 3. The code document, replacing an older one of the same code.
    const QString code = _randomCode();
    // Both times derive from one UTC reading, so they lie exactly 300 seconds apart.
    const QDateTime createdAt = QDateTime::currentDateTimeUtc();
    const QDateTime expiresAt = createdAt.addSecs(kLifetimeSeconds);
    JsonWriter w;
    w.beginObject().key(u"fields").beginObject();
    writeTyped(w, QStringLiteral("idToken"), u"stringValue", token);
    // An empty refresh token is left out, since read() accepts the field only when it is absent or
    // has text.
    if (refreshToken && !refreshToken->isEmpty())
        writeTyped(w, QStringLiteral("refreshToken"), u"stringValue", *refreshToken);
    writeTyped(w, QStringLiteral("uid"), u"stringValue", *uid);
    writeTyped(w, QStringLiteral("email"), u"stringValue", email);
    writeTyped(w, QStringLiteral("createdAt"), u"timestampValue", CloudEndpoints::utcTimestamp(createdAt));
    writeTyped(w, QStringLiteral("expiresAt"), u"timestampValue", CloudEndpoints::utcTimestamp(expiresAt));
    // Must be a real boolean: read() treats a document without one as malformed.
    w.key(u"used").beginObject().field(u"booleanValue", false).endObject();
    w.endObject().endObject();

    // Without an update mask, PATCH replaces the whole document, so no field of an earlier session
    // under this code remains.
    auto request = CloudEndpoints::request("PATCH", codeUrl(code), authorising);
    request->setHeader("Content-Type", "application/json");
    request->body = w.text().toUtf8();
    const HttpResponse response = co_await m_http->send(request);
    if (response.statusCode != 200)
        throw ServiceError(FixedTexts::loginCodeFailed(QString::number(response.statusCode)));
    // The code itself hands the session over, so it is never written to the log.
    qCInfo(lcLoginCode).noquote() << "[LoginCode] Generated a code for " + *uid;
    co_return code;
}

QCoro::Task<std::optional<ConsumedLoginCode>> LoginCodeService::consumeCode(QString input)
{
    QPointer<LoginCodeService> self(this);
    const QString code = normalizedCode(input);
    // Checked before the request, so an empty or partly typed code costs no network call.
    if (code.size() != kCodeLength)
        co_return std::nullopt;
    try {
        const HttpResponse response = co_await m_http->send(CloudEndpoints::request("GET", codeUrl(code)));
        if (!self || response.statusCode != 200)
            co_return std::nullopt;
        // Strips the type wrappers, giving read() plain values. A reply without "fields" becomes
        // an empty object, which read() finds malformed.
        const QJsonObject fields = FirestoreCodec::fromFirestoreFields(
            response.json().toObject().value(QLatin1String("fields")).toObject());
        const LoginCodeDocument::Reading reading = LoginCodeDocument::read(fields, QDateTime::currentDateTimeUtc());
        switch (reading.verdict) {
        case LoginCodeDocument::Verdict::used:
            co_return std::nullopt;
        case LoginCodeDocument::Verdict::expired:
            // Only expired documents are deleted here; used ones have a deletion scheduled by the
            // device that consumed them.
            co_await deleteCode(code);
            co_return std::nullopt;
        case LoginCodeDocument::Verdict::malformed:
            qCWarning(lcLoginCode).noquote() << "[LoginCode] The code's document is not in the form devices write; not used";
            co_return std::nullopt;
        case LoginCodeDocument::Verdict::usable:
            break;
        }

        auto mark = CloudEndpoints::request("PATCH", codeUrl(code));
        // The mask limits the write to "used"; without it this PATCH would erase the tokens and
        // the other fields.
        mark->query.append({QStringLiteral("updateMask.fieldPaths"), QStringLiteral("used")});
        mark->setHeader("Content-Type", "application/json");
        mark->body = R"({"fields":{"used":{"booleanValue":true}}})";
        co_await m_http->send(mark);
        if (!self)
            co_return std::nullopt;
        // The timer is bound to this object, so it does not fire once the service is destroyed.
        // The code is captured by value because this coroutine will have ended by then.
        QTimer::singleShot(m_deleteAfterUse, this, [this, code] { deleteCode(code); });

        const ConsumedLoginCode consumed = reading.tokens;
        qCInfo(lcLoginCode).noquote() << "[LoginCode] Consumed a code for uid=" + reading.uid
                + " (refreshToken=" + (consumed.refreshToken ? QStringLiteral("present") : QStringLiteral("missing")) + ")";
        co_return consumed;
    } catch (const std::exception &e) {
        if (self)
            qCWarning(lcLoginCode).noquote() << "[LoginCode] consumeCode error: " + QString::fromUtf8(e.what());
        // Network errors and unusable codes look the same to the caller; only the log tells them
        // apart.
        co_return std::nullopt;
    }
}

// Takes the code by value, so the text stays valid while the coroutine is suspended.
QCoro::Task<> LoginCodeService::deleteCode(QString code)
{
    try {
        co_await m_http->send(CloudEndpoints::request("DELETE", codeUrl(code)));
    } catch (const std::exception &) {
        // A code left behind expires on its own; the next reader deletes it.
    }
}
