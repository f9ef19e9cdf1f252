#pragma once

#include "support/DevServer.h"
#include "support/TestSupport.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QTest>
#include <memory>

// A real identity-service session of the development back end's demo user, made by the test itself
// (not through the code under test).
struct DemoSession {
    QString idToken;
    QString refreshToken;
    QString uid;

    static constexpr const char *password = "demo-pass-123";

    static DemoSession signIn(const DevServerProcess &server)
    {
        const auto answer = server.call(
            "POST", QStringLiteral("/identity/v1/accounts:signInWithPassword?key=") + server.settings().identityApiKey,
            QByteArray("{\"email\":\"demo@ciravo.test\",\"password\":\"") + password + "\",\"returnSecureToken\":true}",
            {{"Content-Type", "application/json"}});
        const QJsonObject json = answer.json();
        return {json.value(QStringLiteral("idToken")).toString(), json.value(QStringLiteral("refreshToken")).toString(),
                json.value(QStringLiteral("localId")).toString()};
    }
};

// The secrets a test handled; at its end none of them may be in the captured log.
class SecretWatch {
public:
    QString keep(const QString &secret)
    {
        if (!secret.isEmpty())
            m_secrets.append(secret);
        return secret;
    }
    void clear() { m_secrets.clear(); }
    // Fails the running test when a kept secret, or any bearer header, reached the log.
    void verifyAbsentFrom(const LogCapture &log) const
    {
        for (const QString &s : m_secrets)
            QVERIFY2(!log.contains(s), qPrintable(QStringLiteral("a secret reached the log: ") + s));
        QVERIFY2(!log.contains(QStringLiteral("Bearer ")), "an Authorization header reached the log");
    }

private:
    QStringList m_secrets;
};

// Whether a request in the development back end's request log carried an Authorization header.
inline bool carriesAuthorization(const QJsonValue &loggedRequest)
{
    return loggedRequest.toObject().value(QStringLiteral("headers")).toObject().contains(QStringLiteral("authorization"));
}

// One test's profile on the development back end: before the test the server's faults and request
// log are cleared and a fresh profile points at it with its log captured; after it, no kept secret
// (nor any bearer header) may have reached that log.
struct BackendTestProfile {
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<TestContainer> container;
    SecretWatch secrets;

    void begin(DevServerProcess &server)
    {
        server.clearFaults();
        server.clearRequests();
        log = std::make_unique<LogCapture>();
        container = std::make_unique<TestContainer>(server.settings());
        secrets.clear();
    }
    void end()
    {
        container.reset();
        secrets.verifyAbsentFrom(*log);
        log.reset();
    }
};
