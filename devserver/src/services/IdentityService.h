/*
 * Declares the account service, its runtime switches and its failed sign-in counts. addRoutes()
 * hands the router callbacks that hold this object's address, so the service must outlive the
 * router's use of them.
 */
#pragma once

#include "core/Context.h"
#include "http/Router.h"

#include <QDateTime>
#include <QHash>

// The identity service's REST endpoints (accounts:* and the secure-token exchange), with the
// real service's answer fields, error words and statuses.
class IdentityService {
public:
    explicit IdentityService(Context *context);
    void addRoutes(Router &router);

    // Test switches.
    void setSignUpEnabled(bool enabled) { m_signUpEnabled = enabled; }
    void setEmailEnumerationProtection(bool on) { m_enumerationProtection = on; }
    QJsonObject options() const;

private:
    using Handler = HttpResponse (IdentityService::*)(const QJsonObject &);
    // Common entry of the accounts:* routes; handlers receive an already parsed body and need no
    // key check.
    HttpResponse withKey(const HttpRequest &request, Handler handler);
    HttpResponse signInWithPassword(const QJsonObject &body);
    HttpResponse signUp(const QJsonObject &body);
    HttpResponse update(const QJsonObject &body);
    HttpResponse sendOobCode(const QJsonObject &body);
    HttpResponse deleteAccount(const QJsonObject &body);
    HttpResponse signInWithCustomToken(const QJsonObject &body);
    HttpResponse exchangeRefreshToken(const HttpRequest &request);

    bool tooManyAttempts(const QString &email) const;
    void noteFailure(const QString &email);
    QString expiresIn() const;

    // Not owned; it is used on every request and must outlive the service.
    Context *m_context;
    bool m_signUpEnabled = true;
    bool m_enumerationProtection = true;
    struct Failures {
        int count = 0;
        QDateTime windowStart;
    };
    // Keyed by lowercased email; held in memory only, so a restart lifts all lockouts.
    QHash<QString, Failures> m_failures;
};
