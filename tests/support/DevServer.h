#pragma once

#include "core/config/AppSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

// Runs the development back end (build/bin/ciravo-devserver) as a child process on a free port
// of 127.0.0.1, in test mode, for the length of a test. Its data dir is temporary (restart() keeps
// it, so that persistence can be tested); the demo videos are generated once per build tree.
//
//   DevServerProcess server;
//   QVERIFY2(server.start(), qPrintable(server.errorString()));
//   TestContainer container(server.settings());   // every address points at the server
//   server.addFault({{"path", "/backend/verify-device"}, {"delayMs", 7000}});
//   const QString code = server.lastOtp("demo@ciravo.test");
class DevServerProcess {
public:
    struct Options {
        bool demo = true;          // load the demo data (accounts, catalogue, host folders)
        QString demoFile;          // or this data file in the demo's form
        QStringList extraArguments;
    };

    DevServerProcess();
    ~DevServerProcess();

    bool start() { return start(Options()); }
    bool start(const Options &options);
    void stop();
    // Stops and starts again on the same data dir (a new port), with the same or other options.
    bool restart();
    bool restart(const Options &options);
    QString errorString() const { return m_error; }

    QString baseUrl() const { return m_baseUrl; }
    QUrl url(const QString &pathAndQuery) const { return QUrl(m_baseUrl + pathAndQuery); }
    QString dataDir() const { return m_dataDir->path(); }
    static QString mediaDir(); // the demo videos: <build>/test-media
    // The built-in settings with every address of the outside services pointing at this server.
    AppSettings settings() const;
    // The devserver's settings overlay as JSON (what `ciravo --config` reads).
    QJsonObject configOverlay() const { return m_overlay; }

    // Test switches (the /__admin endpoints; each call waits for the answer).
    int addFault(const QJsonObject &fault);
    void clearFaults();
    QString lastOtp(const QString &email);
    void expireToken(const QString &token);
    void expireTokens(const QString &kind);              // "session", "id", "custom", "refresh", "all"
    void setTokenLifetime(const QString &kind, int seconds);
    void setDevicePolicy(const QJsonObject &policy);     // {"minVersion": n, "blocked": [{"device_id", "reason"}]}
    QString addIdentityUser(const QString &email, const QString &password, const QString &displayName = {},
                            bool disabled = false);      // answers the uid
    void addBackendAccount(const QString &email);
    QJsonArray requests(const QString &pathPrefix = QStringLiteral("/"));
    void clearRequests();

    struct Answer {
        int status = 0;
        QByteArray body;
        QJsonObject json() const;
    };
    // One blocking HTTP exchange with the server (for set-up and checks, not for the code under test).
    Answer call(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                const QList<QPair<QByteArray, QByteArray>> &headers = {}) const;
    Answer admin(const QByteArray &method, const QString &path, const QJsonObject &body = {}) const;

private:
    bool launch();
    Options m_options;
    std::unique_ptr<QTemporaryDir> m_dataDir;
    std::unique_ptr<QProcess> m_process;
    QString m_baseUrl;
    QJsonObject m_overlay;
    QString m_error;
};
