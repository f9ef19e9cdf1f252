/*
 * Records this device's sign-in as a Firestore document and reads the account's list of such
 * documents back. record() and fetch() follow the same path: make sure the identity is signed in,
 * check that everything still exists, then send one request with the identity's token. The
 * identity and the HTTP client are held by QPointer and may disappear during any wait.
 */
#include "core/services/LoginSessions.h"

#include "core/net/HttpClient.h"
#include "core/services/CloudEndpoints.h"
#include "core/services/CloudIdentity.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSessions, "ciravo.sync.sessions")

LoginSessions::LoginSessions(AppSettings settings, CloudIdentity *identity, HttpClient *http, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_identity(identity)
    , m_http(http)
{
}

// The system is chosen at compile time; one outside the three named here reports its kernel type.
QString LoginSessions::platformLabel()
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

QCoro::Task<> LoginSessions::record(QString deviceId)
{
    // Lets the coroutine notice, after a wait, that its object has been destroyed.
    QPointer<LoginSessions> self(this);
    if (!m_identity || !m_http)
        co_return;
    const bool signedIn = co_await m_identity->ensureSignedIn();
    // The order matters: self comes first because the other tests read members, and hasSession()
    // comes before uid() is dereferenced below.
    if (!self || !signedIn || !m_identity || !m_identity->hasSession() || !m_http)
        co_return;
    try {
        // The device id is part of the document path, so signing in again on the same device
        // writes to the same document instead of adding one.
        auto request = CloudEndpoints::request(
            "PATCH",
            CloudEndpoints::documentUrl(m_settings, CloudDocumentCodec::sessionDocumentPath(*m_identity->uid(), deviceId)),
            m_identity->idToken());
        request->setHeader("Content-Type", "application/json");
        request->body = CloudDocumentCodec::loginSessionBody(QStringLiteral("Ciravo Desktop"), platformLabel(),
                                                             QDateTime::currentDateTimeUtc());
        // Nothing after this wait touches a member, so self needs no further test.
        HttpOutcome outcome = co_await m_http->fetch(request);
        if (const auto *failure = std::get_if<HttpFailure>(&outcome))
            qCWarning(lcSessions).noquote() << "[Sync] ⚠️ recordLoginSession failed: " + failure->message;
    } catch (const std::exception &e) {
        qCWarning(lcSessions).noquote() << "[Sync] ⚠️ recordLoginSession failed: " + QString::fromUtf8(e.what());
    }
}

QCoro::Task<QList<LoginSessionRecord>> LoginSessions::fetch()
{
    QPointer<LoginSessions> self(this);
    if (!m_identity || !m_http)
        co_return {};
    const bool signedIn = co_await m_identity->ensureSignedIn();
    // As in record(), all pointers are tested again because the sign-in may have taken a while.
    if (!self || !signedIn || !m_identity || !m_identity->hasSession() || !m_http)
        co_return {};
    try {
        auto request = CloudEndpoints::request(
            "GET", CloudEndpoints::documentUrl(m_settings, CloudDocumentCodec::sessionsPath(*m_identity->uid())),
            m_identity->idToken());
        HttpOutcome outcome = co_await m_http->fetch(request);
        // A listing that arrives after the object is gone is dropped.
        if (!self)
            co_return {};
        if (const auto *failure = std::get_if<HttpFailure>(&outcome)) {
            qCWarning(lcSessions).noquote() << "[Sync] ⚠️ fetchLoginSessions failed: " + failure->message;
            co_return {};
        }
        const HttpResponse &response = std::get<HttpResponse>(outcome);
        if (response.statusCode != 200)
            co_return {};
        // Keeps the first five entries in the order the codec gives: seven sessions become five,
        // and three stay three.
        co_return CloudDocumentCodec::loginSessionsFromListing(response.json().toObject()).mid(0, listedSessions);
    } catch (const std::exception &e) {
        qCWarning(lcSessions).noquote() << "[Sync] ⚠️ fetchLoginSessions failed: " + QString::fromUtf8(e.what());
        co_return {};
    }
}
