#pragma once

#include <QFile>
#include <QHostAddress>
#include "support/Wine.h"

#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

// An HTTPS server on 127.0.0.1 with a certificate nobody vouches for (made on the spot by openssl):
// a client that verifies certificates never gets a request through. Counts the requests that did.
//
//   SelfSignedTlsServer server;
//   QVERIFY2(server.start(), qPrintable(server.error()));
//   fetch(server.baseUrl() + "/secret");   // must fail; server.served() stays 0
class SelfSignedTlsServer {
public:
    bool start()
    {
        if (!QSslSocket::supportsSsl())
            return fail(QStringLiteral("this Qt has no TLS backend"));
        QProcess openssl;
        // CIRAVO_OPENSSL names another openssl (the Windows tests under Wine start the build machine's).
        openssl.start(qEnvironmentVariable("CIRAVO_OPENSSL", QStringLiteral("openssl")),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-keyout",
                       Wine::buildMachinePath(m_dir.filePath("key.pem")), "-out",
                       Wine::buildMachinePath(m_dir.filePath("cert.pem"))});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return fail(QString::fromLocal8Bit(openssl.readAllStandardError()));
        QFile certFile(m_dir.filePath("cert.pem")), keyFile(m_dir.filePath("key.pem"));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("openssl wrote no certificate"));

        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        m_server.setSslConfiguration(tls);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, &m_server, [this] {
            while (auto *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket] {
                    ++m_served;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
                });
            }
        });
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            return fail(m_server.errorString());
        return true;
    }

    QString baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    int served() const { return m_served; }
    QString error() const { return m_error; }

private:
    bool fail(const QString &error)
    {
        m_error = error;
        return false;
    }

    QTemporaryDir m_dir;
    QSslServer m_server;
    int m_served = 0;
    QString m_error;
};
