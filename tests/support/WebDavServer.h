#pragma once

#include <QProcess>
#include <QString>
#include <memory>

// A real WebDAV server (`rclone serve webdav`) on a free port of 127.0.0.1 over a folder, for the
// length of a test. With a user name and password it asks for Basic authorisation; without, it
// lets anyone in.
//
//   WebDavServerProcess dav;
//   QVERIFY2(dav.start(folder.path(), "nas-user", "nas-pass"), qPrintable(dav.errorString()));
//   storage->saveWebDavCredentials(dav.baseUrl(), "nas-user", "nas-pass");
class WebDavServerProcess {
public:
    WebDavServerProcess() = default;
    ~WebDavServerProcess();

    // With a base path ("/dav") the server answers under it only, and its hrefs begin with it.
    bool start(const QString &rootDir, const QString &user = {}, const QString &password = {},
               const QString &basePath = {});
    void stop();
    QString errorString() const { return m_error; }
    // "http://127.0.0.1:<port>" and the base path, if any, without a trailing "/" (as the account
    // dialog stores it).
    QString baseUrl() const { return m_baseUrl; }

private:
    std::unique_ptr<QProcess> m_process;
    QString m_baseUrl;
    QString m_error;
};
