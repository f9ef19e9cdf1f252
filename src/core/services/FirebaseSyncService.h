#pragma once

#include "core/config/AppSettings.h"
#include "core/services/CloudDocumentCodec.h"
#include "core/services/LibrarySync.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

class ApiClient;
class TokenStorage;
class FirebaseTokenService;
class SessionRefresh;
class HttpClient;
class DeviceIdService;
class CloudIdentity;
class LoginSessions;

// The user's cloud document: the library and the host accounts, written by push and read by pull
// (host accounts found there become suggestions in the secure store). The identity it writes as and
// the login history are parts of their own (CloudIdentity, LoginSessions); the document's form is
// CloudDocumentCodec. No operation throws: failures are logged and answer nothing.
class FirebaseSyncService : public QObject, public LibrarySync {
    Q_OBJECT
public:
    FirebaseSyncService(AppSettings settings, ApiClient *api, TokenStorage *tokens, SessionRefresh *session,
                        FirebaseTokenService *exchange, QObject *parent = nullptr);
    ~FirebaseSyncService() override;

    QCoro::Task<bool> ensureSignedIn();
    QCoro::Task<bool> isLoggedIn() override;
    QCoro::Task<PushResult> push(QList<MediaFile> files, QList<MediaGroup> groups, UnreadableRecords kept = {}) override;
    QCoro::Task<std::optional<CloudLibrary>> pull() override;
    QCoro::Task<> recordLoginSession(QString deviceId);
    // The newest five sessions, newest first.
    QCoro::Task<QList<LoginSessionRecord>> fetchLoginSessions();
    // Forgets the cached token; the stored session is removed by the caller.
    void signOut();

    std::optional<QString> cachedUid() const;

    CloudIdentity *identity() const { return m_identity; }
    LoginSessions *loginSessions() const { return m_sessions; }

private:
    QCoro::Task<CloudCredentials> storedCredentials();
    QCoro::Task<> storeSuggestions(CloudCredentials found);

    AppSettings m_settings;
    QPointer<TokenStorage> m_tokens;
    HttpClient *m_http;
    CloudIdentity *m_identity;
    LoginSessions *m_sessions;
};

// Records this device's login session under the id the device id service gives.
QCoro::Task<> recordCurrentDeviceSession(DeviceIdService *deviceIds, FirebaseSyncService *sync);
