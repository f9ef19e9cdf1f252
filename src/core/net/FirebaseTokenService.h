#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

struct AppSettings;
class HttpClient;

enum class FirebaseTokenStatus { success, invalidCredential, transientError };

struct FirebaseTokenResult {
    FirebaseTokenStatus status = FirebaseTokenStatus::transientError;
    std::optional<QString> idToken;
    std::optional<QString> refreshToken;
    std::optional<QString> uid;
    int expiresIn = 3600;
};

// Turns a back-end custom token or a stored refresh token into a fresh identity token at the
// identity service. Never throws: every failure is one of the two failed statuses. Each call is
// bounded to 10 seconds. Uses a plain HTTP client (no session token, no retries).
class FirebaseTokenService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultLimit{10000};

    explicit FirebaseTokenService(const AppSettings &settings, QObject *parent = nullptr,
                                  std::chrono::milliseconds limit = defaultLimit);
    ~FirebaseTokenService() override;

    QCoro::Task<FirebaseTokenResult> signInWithFirebaseCustomToken(QString customToken);
    QCoro::Task<FirebaseTokenResult> mintIdTokenFromRefreshToken(QString refreshToken);

    // The plain client, shared with the other callers of the identity service and document database.
    HttpClient *http() const { return m_http; }

private:
    QString m_signInUrl;
    QString m_tokenUrl;
    std::chrono::milliseconds m_limit;
    HttpClient *m_http;
};
