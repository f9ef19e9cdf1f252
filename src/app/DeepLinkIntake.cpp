#include "app/DeepLinkIntake.h"

#include <QElapsedTimer>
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

void DeepLinkIntake::setCommandHandler(CommandHandler handler)
{
    m_commandHandler = [handler = std::move(handler)](const QString &command, Progress) { return handler(command); };
}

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
            // Complete: whatever the peer sends after this is not read.
            disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
            answerPeer(socket, buffer->split('\n'));
        });
    }
}

QCoro::Task<> DeepLinkIntake::answerPeer(QPointer<QLocalSocket> socket, QList<QByteArray> lines)
{
    QPointer<DeepLinkIntake> self(this);
    QByteArray answers;
    bool hadLink = false;
    bool hadCommand = false;
    for (const QByteArray &line : lines) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(QLatin1Char('@'))) {
            hadCommand = true;
            QString answer = QStringLiteral("error this program takes no commands");
            if (m_commandHandler) {
                // Named, not temporaries of the co_await expression (this compiler destroys those twice).
                const Progress report = [socket](const QString &progress) {
                    if (socket && socket->state() == QLocalSocket::ConnectedState) {
                        socket->write('~' + progress.simplified().toUtf8() + '\n');
                        socket->flush();
                    }
                };
                const QString command = text.mid(1);
                answer = co_await m_commandHandler(command, report);
                if (!self)
                    co_return;
            }
            answers += answer.simplified().toUtf8() + '\n';
        } else if (!linksIn({text}).isEmpty()) { // only links of our scheme are accepted
            hadLink = true;
            Q_EMIT linkReceived(text);
        }
    }
    if (hadLink || !hadCommand) // a command alone does not raise the window
        Q_EMIT activationRequested();
    if (!socket) // the peer gave up waiting
        co_return;
    socket->write(answers);
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
}

std::optional<QStringList> DeepLinkIntake::sendCommands(const QString &socketName, const QStringList &commands,
                                                       int timeoutMs, const Progress &onProgress)
{
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(300))
        return std::nullopt;
    QByteArray payload;
    for (const QString &command : commands)
        payload += '@' + QString(command).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).toUtf8() + '\n';
    payload += '\n';
    socket.write(payload);
    socket.waitForBytesWritten(timeoutMs);
    QByteArray pending;
    QStringList answers;
    bool complete = false;
    QElapsedTimer quiet; // since the last line
    quiet.start();
    auto takeLines = [&] {
        qsizetype end;
        while (!complete && (end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            quiet.restart();
            if (line == "ok")
                complete = true;
            else if (line.startsWith('~')) {
                if (onProgress)
                    onProgress(QString::fromUtf8(line.mid(1)));
            } else if (!line.isEmpty())
                answers.append(QString::fromUtf8(line));
        }
    };
    while (!complete && quiet.elapsed() < timeoutMs && socket.state() == QLocalSocket::ConnectedState) {
        if (socket.waitForReadyRead(200)) {
            pending += socket.readAll();
            takeLines();
        }
    }
    pending += socket.readAll();
    takeLines();
    return answers;
}
