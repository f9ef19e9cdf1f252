#pragma once

#include "core/Context.h"
#include "http/Router.h"

#include <QHash>

// The back end's device check and its account endpoints: one-time-code sign-in for its own
// accounts, and custom tokens for the identity service.
class BackendAuthService {
public:
    explicit BackendAuthService(Context *context);
    void addRoutes(Router &router);

    // Test switches.
    bool setDevicePolicy(const QJsonObject &policy, QString *error);
    QJsonObject devicePolicy() const;
    QString lastCode(const QString &email) const { return m_lastCodes.value(email.trimmed().toLower()); }
    void addAccount(const QString &email, const QString &name);

private:
    HttpResponse verifyDevice(const HttpRequest &request);
    HttpResponse checkEmail(const HttpRequest &request);
    HttpResponse verifyOtp(const HttpRequest &request);
    HttpResponse firebaseToken(const HttpRequest &request);
    bool isAccount(const QString &email) const;

    Context *m_context;
    int m_minVersion = 0;
    QHash<QString, QString> m_blocked; // device id -> reason ("" when none is given)
    QHash<QString, QString> m_lastCodes;
};
