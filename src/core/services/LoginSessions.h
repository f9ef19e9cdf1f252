#pragma once

#include "core/config/AppSettings.h"
#include "core/services/CloudDocumentCodec.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class CloudIdentity;
class HttpClient;

// The account's login history: one session document per device, written when a device signs in and
// listed in the settings. Never throws: failures are logged and answer nothing.
class LoginSessions : public QObject {
    Q_OBJECT
public:
    static constexpr int listedSessions = 5;

    LoginSessions(AppSettings settings, CloudIdentity *identity, HttpClient *http, QObject *parent = nullptr);

    QCoro::Task<> record(QString deviceId);
    // The newest sessions (at most listedSessions), newest first.
    QCoro::Task<QList<LoginSessionRecord>> fetch();

    // The name of the system the program runs on, as the login history shows it.
    static QString platformLabel();

private:
    AppSettings m_settings;
    QPointer<CloudIdentity> m_identity;
    QPointer<HttpClient> m_http;
};
