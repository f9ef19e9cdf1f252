#pragma once

#include "core/config/AppSettings.h"
#include "core/services/LoginCodeDocument.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>

class ApiClient;
class FirebaseTokenService;
class HttpClient;

// Device login codes: a signed-in device publishes its session under a short random code that lives
// 300 seconds (generateCode); another device reads it by that code, marks it used and takes the
// session over (consumeCode).
class LoginCodeService : public QObject {
    Q_OBJECT
public:
    static constexpr int kLifetimeSeconds = LoginCodeDocument::kLifetimeSeconds;
    static constexpr int kDeleteAfterUseSeconds = 30;
    static constexpr int kCodeLength = 4;
    static inline const QString kAlphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");

    LoginCodeService(AppSettings settings, ApiClient *api, FirebaseTokenService *exchange, QObject *parent = nullptr);
    ~LoginCodeService() override;

    // Publishes the session and answers its code. Throws ServiceError with the user's sentence when
    // no user can be read from the token or the write is refused.
    QCoro::Task<QString> generateCode(QString token, std::optional<QString> refreshToken);
    // The tokens of a valid, unused code; none for every kind of failure.
    QCoro::Task<std::optional<ConsumedLoginCode>> consumeCode(QString input);

    // A fresh code from the secure random source.
    static QString _randomCode();
    // Upper case, only A-Z and 0-9 (what the user typed, as a code).
    static QString normalizedCode(const QString &input);
    bool _isFirebaseIdToken(const QString &token) const;

    // How long a consumed code stays before it is deleted (30 seconds; tests shorten it).
    void setDeleteAfterUse(std::chrono::milliseconds delay) { m_deleteAfterUse = delay; }

private:
    QString codeUrl(const QString &code) const;
    QCoro::Task<> deleteCode(QString code);

    AppSettings m_settings;
    QPointer<ApiClient> m_api;
    QPointer<FirebaseTokenService> m_exchange;
    HttpClient *m_http;
    std::chrono::milliseconds m_deleteAfterUse = std::chrono::seconds(kDeleteAfterUseSeconds);
};
