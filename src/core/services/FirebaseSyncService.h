#pragma once

#include "core/config/AppSettings.h"
#include "core/services/LibrarySync.h"
#include "core/storage/Credentials.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <optional>

class ApiClient;
class TokenStorage;
class FirebaseTokenService;
class HttpClient;
class AppContainer;

// One signed-in device of the account, as listed in the login history.
struct LoginSessionRecord {
    QString deviceId;
    QString appLabel;
    QString platformLabel;
    QDateTime updatedAt; // the start of the epoch when the document has none
};

// The host accounts a push writes next to the library (each present only when this device has it).
struct PushCredentials {
    std::optional<EmailCredentials> fshare;
    std::optional<EmailCredentials> pikpak;
    std::optional<WebDavCredentials> webdav;
};

// Keeps the user's cloud document: the library and the host accounts, written by push and read by
// pull, and one login-session document per device. Obtains an identity token from whatever session
// the sign-in left and caches it. No operation throws: failures are logged and answer nothing.
class FirebaseSyncService : public QObject, public LibrarySync {
    Q_OBJECT
public:
    FirebaseSyncService(AppSettings settings, ApiClient *api, TokenStorage *tokens, FirebaseTokenService *exchange,
                        QObject *parent = nullptr);
    ~FirebaseSyncService() override;

    // An identity token and user id are cached (and fresh); see the steps in the source.
    QCoro::Task<bool> ensureSignedIn();
    QCoro::Task<bool> isLoggedIn() override;
    QCoro::Task<PushResult> push(QList<MediaFile> files, QList<MediaGroup> groups) override;
    QCoro::Task<std::optional<CloudLibrary>> pull() override;
    QCoro::Task<> recordLoginSession(QString deviceId);
    // The newest five sessions, newest first.
    QCoro::Task<QList<LoginSessionRecord>> fetchLoginSessions();
    // Forgets the cached token; the stored session is removed by the caller.
    void signOut();

    std::optional<QString> cachedUid() const { return m_uid; }

    // The app document's body and update mask of a push (exposed for measurement).
    static QByteArray pushBody(const QList<MediaFile> &files, const QList<MediaGroup> &groups,
                               const PushCredentials &credentials);
    static QStringList updateMask(const PushCredentials &credentials);
    // The library of an app document's "fields" (records that cannot be read are dropped).
    static CloudLibrary libraryFromFields(const QJsonObject &fields);
    // The name of the system the program runs on, as the login history shows it.
    static QString platformLabel();

private:
    bool hasSession() const { return m_idToken && m_uid; }
    QString appDocumentPath() const;
    QCoro::Task<> storeSuggestions(QJsonObject fields);

    AppSettings m_settings;
    QPointer<ApiClient> m_api;
    QPointer<TokenStorage> m_tokens;
    QPointer<FirebaseTokenService> m_exchange;
    HttpClient *m_http;
    std::optional<QString> m_idToken;
    std::optional<QString> m_uid;
    std::optional<QDateTime> m_expiresAt;
};

// Records this device's login session (the device id comes from the container's device id service).
QCoro::Task<> recordCurrentDeviceSession(AppContainer &container);
