#include "app/DeepLinkIntake.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDeepLink, "ciravo.deeplink")

DeepLinkIntake::DeepLinkIntake(QString socketName, QObject *parent)
    : QObject(parent)
    , m_socketName(std::move(socketName))
{
}

DeepLinkIntake::~DeepLinkIntake() = default;

QStringList DeepLinkIntake::linksIn(const QStringList &arguments)
{
    QStringList links;
    for (const QString &arg : arguments) {
        const QUrl url(arg);
        if (url.isValid() && url.scheme().compare(QLatin1String(kScheme), Qt::CaseInsensitive) == 0)
            links.append(arg);
    }
    return links;
}

bool DeepLinkIntake::handOverOrListen(const QStringList &links)
{
    {
        QLocalSocket socket;
        socket.connectToServer(m_socketName);
        if (socket.waitForConnected(300)) {
            QByteArray payload;
            for (const QString &link : links)
                payload += link.toUtf8() + '\n';
            payload += "\n"; // an empty line ends the message
            socket.write(payload);
            socket.waitForBytesWritten(1000);
            socket.waitForReadyRead(1000); // the running program acknowledges
            socket.disconnectFromServer();
            qCInfo(lcDeepLink) << "[deeplink] handed" << links.size() << "link(s) to the running program";
            return true;
        }
    }

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketName)) {
        // A stale socket from a program that did not exit cleanly.
        QLocalServer::removeServer(m_socketName);
        if (!m_server->listen(m_socketName))
            qCWarning(lcDeepLink) << "[deeplink] cannot listen for links:" << m_server->errorString();
    }
    connect(m_server, &QLocalServer::newConnection, this, &DeepLinkIntake::onNewConnection);
    return false;
}

void DeepLinkIntake::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > 64 * 1024) { // nobody hands over that much; drop the peer
                socket->abort();
                return;
            }
            if (!buffer->endsWith("\n\n") && *buffer != "\n")
                return;
            const QList<QByteArray> lines = buffer->split('\n');
            for (const QByteArray &line : lines) {
                const QString link = QString::fromUtf8(line).trimmed();
                if (!linksIn({link}).isEmpty()) // only links of our scheme are accepted
                    Q_EMIT linkReceived(link);
            }
            Q_EMIT activationRequested();
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}
