/*
 * Speaks both ends of the program's local socket. A later start connects, writes its links and
 * play targets closed by an end message and waits for done; when no program is reached, the same
 * call opens the server instead. On the serving end a Peer collects the messages of its connection
 * across reads until end arrives, and only then does answerPeer run the commands, emit the signals
 * and write the answers. Sending blocks and needs no event loop, while serving is driven by
 * signals. A place in m_peers is freed when its socket is dropped or destroyed, and both ways ask
 * for the next waiting connection.
 */
#include "app/DeepLinkIntake.h"

#include "app/InstanceMessages.h"
#include "core/platform/LocalPeer.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDeepLink, "ciravo.deeplink")

using InstanceMessages::Kind;

// What one connection has sent so far, kept between reads because a request may arrive in several
// pieces. The timer is a child of the socket and goes with it.
struct DeepLinkIntake::Peer {
    QByteArray buffer;
    qsizetype received = 0;
    QStringList links;
    QStringList playTargets;
    QStringList commands;
    QTimer *idle = nullptr;
};

namespace {

// Connects to the running program of `socketName`; false when none runs there as this user.
bool connectToRunning(QLocalSocket &socket, const QString &socketName)
{
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(300))
        return false;
    if (!LocalPeer::isSameUser(socket.socketDescriptor())) {
        qCWarning(lcDeepLink) << "[deeplink] the instance socket belongs to another user; not used";
        socket.abort();
        return false;
    }
    return true;
}

// Reads messages until `done` or `timeoutMs` without one; the answers in order.
QStringList readAnswers(QLocalSocket &socket, int timeoutMs, const DeepLinkIntake::Progress &onProgress = {})
{
    QByteArray buffer;
    QStringList answers;
    QElapsedTimer quiet; // since the last message
    quiet.start();
    // The limit is on silence, not on the whole wait: with 2000 ms and a message after 1900 ms,
    // the loop goes on until 3900 ms. Progress reports therefore keep a long command alive.
    while (quiet.elapsed() < timeoutMs) {
        buffer += socket.readAll();
        InstanceMessages::Taken taken = InstanceMessages::take(buffer);
        if (!taken.messages.isEmpty())
            quiet.restart();
        for (const InstanceMessages::Message &m : std::as_const(taken.messages)) {
            if (m.kind == Kind::answer)
                answers.append(m.text);
            else if (m.kind == Kind::progress && onProgress)
                onProgress(m.text);
            else if (m.kind == Kind::done)
                return answers;
        }
        // Tested only after the read above, so messages that came in just before the peer closed
        // still count. The caller then gets the answers collected so far, which may be fewer than
        // it sent commands.
        if (taken.malformed || socket.state() != QLocalSocket::ConnectedState)
            break;
        // Waits in short slices, so that the clock is looked at again even when nothing arrives.
        socket.waitForReadyRead(200);
    }
    return answers;
}

} // namespace

DeepLinkIntake::DeepLinkIntake(QString socketName, QObject *parent)
    : QObject(parent)
    , m_socketName(std::move(socketName))
{
}

DeepLinkIntake::~DeepLinkIntake() = default;

void DeepLinkIntake::setCommandHandler(CommandHandler handler)
{
    // Wraps the plain handler in the reporting form and ignores the progress callback, so
    // answerPeer has a single kind of handler to call.
    m_commandHandler = [handler = std::move(handler)](const QString &command, Progress) { return handler(command); };
}

QStringList DeepLinkIntake::linksIn(const QStringList &arguments)
{
    QStringList links;
    for (const QString &arg : arguments) {
        // A plain file path has no scheme and is left out. The argument itself is returned, not a
        // form normalized by QUrl.
        const QUrl url(arg);
        if (url.isValid() && url.scheme().compare(QLatin1String(kScheme), Qt::CaseInsensitive) == 0)
            links.append(arg);
    }
    return links;
}

bool DeepLinkIntake::isRunning(const QString &socketName)
{
    QLocalSocket socket;
    return connectToRunning(socket, socketName);
}

bool DeepLinkIntake::handOverOrListen(const QStringList &links, const QStringList &playTargets)
{
    {
        QLocalSocket socket;
        if (connectToRunning(socket, m_socketName)) {
            QByteArray payload;
            for (const QString &link : links)
                payload += InstanceMessages::encode(Kind::link, link);
            for (const QString &target : playTargets)
                payload += InstanceMessages::encode(Kind::play, target);
            // Sent even when there is nothing else: the other side acts only on end, and an empty
            // request is what raises its window.
            payload += InstanceMessages::encode(Kind::end);
            socket.write(payload);
            socket.waitForBytesWritten(1000);
            // Returns as soon as done arrives, or after two seconds of silence; the result is true
            // in both cases.
            readAnswers(socket, 2000); // the running program acknowledges
            socket.disconnectFromServer();
            qCInfo(lcDeepLink) << "[deeplink] handed" << links.size() << "link(s) and" << playTargets.size()
                               << "file(s) to play to the running program";
            return true;
        }
    }

    m_server = new QLocalServer(this);
    // Has to be set before listen, since the access rights are applied when the socket is created.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketName)) {
        // A stale socket from a program that did not exit cleanly (its folder is this user's alone).
        QLocalServer::removeServer(m_socketName);
        if (!m_server->listen(m_socketName)) {
            // The method still returns false here, so the caller learns of the failure only
            // through isListening and listenError.
            m_listenError = m_server->errorString();
            qCWarning(lcDeepLink) << "[deeplink] cannot listen for links:" << m_listenError;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &DeepLinkIntake::onNewConnection);
    return false;
}

bool DeepLinkIntake::isListening() const
{
    return m_server && m_server->isListening();
}

// Runs for new connections and again whenever a place becomes free, because the server gives no
// further signal for connections that already wait in its queue.
void DeepLinkIntake::onNewConnection()
{
    // Beyond the few peers served at once, the others wait in the server's queue for their turn
    // (commands started together, such as twenty imports, are all answered).
    while (m_peers.size() < kMaxPeers) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // This is how an answered peer leaves: disconnecting schedules the deletion, and the
        // deletion frees the place. The call is queued so that the next peer is accepted from the
        // event loop and not inside this socket's destructor.
        connect(socket, &QObject::destroyed, this, [this, socket] {
            m_peers.remove(socket);
            QMetaObject::invokeMethod(this, &DeepLinkIntake::onNewConnection, Qt::QueuedConnection);
        });
        if (!LocalPeer::isSameUser(socket->socketDescriptor())) {
            qCWarning(lcDeepLink) << "[deeplink] refused a peer of another user";
            socket->abort();
            continue;
        }
        auto peer = std::make_shared<Peer>();
        peer->idle = new QTimer(socket);
        peer->idle->setSingleShot(true);
        peer->idle->setInterval(m_idleTimeoutMs);
        connect(peer->idle, &QTimer::timeout, this, [this, socket] { dropPeer(socket, "idle"); });
        peer->idle->start();
        m_peers.insert(socket, peer);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Data that arrived before readyRead was connected gives no signal of its own, so it is
        // read here.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void DeepLinkIntake::dropPeer(QLocalSocket *socket, const char *why)
{
    qCDebug(lcDeepLink) << "[deeplink] dropped a peer:" << why;
    m_peers.remove(socket);
    // Cuts the destroyed and readyRead handlers, so abort cannot lead back into this object; the
    // entry and the next connection are therefore handled here. The socket is deleted later
    // because this can run inside a signal of the socket or of its timer.
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
    QMetaObject::invokeMethod(this, &DeepLinkIntake::onNewConnection, Qt::QueuedConnection); // the next in line
}

void DeepLinkIntake::onReadyRead(QLocalSocket *socket)
{
    const std::shared_ptr<Peer> peer = m_peers.value(socket);
    if (!peer)
        return;
    const QByteArray bytes = socket->readAll();
    // Counts the whole request, not what is left in the buffer, so many small valid messages reach
    // the limit too. A total of 262144 bytes still passes; one more drops the peer.
    peer->received += bytes.size();
    if (peer->received > kMaxRequestBytes) // nobody hands over that much
        return dropPeer(socket, "too much data");
    peer->buffer += bytes;
    // Starts the interval afresh, so it measures the gap between two reads and not the length of
    // the request.
    peer->idle->start();
    const InstanceMessages::Taken taken = InstanceMessages::take(peer->buffer);
    for (const InstanceMessages::Message &m : taken.messages) {
        switch (m.kind) {
        case Kind::link:
            peer->links.append(m.text);
            break;
        case Kind::play:
            peer->playTargets.append(m.text);
            break;
        case Kind::command:
            peer->commands.append(m.text);
            break;
        // The timer stops here because a command may take longer than the idle interval, and its
        // peer would be dropped in the middle of the work.
        case Kind::end:
            // Complete: whatever the peer sends after this is not read.
            peer->idle->stop();
            disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
            answerPeer(socket, peer->links, peer->playTargets, peer->commands);
            return;
        case Kind::answer:
        case Kind::progress:
        case Kind::done:
            return dropPeer(socket, "answer sent to the program");
        }
    }
    if (taken.malformed)
        dropPeer(socket, "malformed message");
}

// Runs the commands one after another and gathers their answers for a single write at the end;
// only progress goes out at once. The lists are copies, so they stay valid across each co_await.
// Links and play targets are still delivered when the sender has gone.
QCoro::Task<> DeepLinkIntake::answerPeer(QPointer<QLocalSocket> socket, QStringList links, QStringList playTargets,
                                         QStringList commands)
{
    QPointer<DeepLinkIntake> self(this);
    QByteArray answers;
    for (const QString &command : std::as_const(commands)) {
        QString answer = QStringLiteral("error this program takes no commands");
        if (m_commandHandler) {
            // Named, not temporaries of the co_await expression (this compiler destroys those twice).
            const Progress report = [socket](const QString &progress) {
                if (socket && socket->state() == QLocalSocket::ConnectedState) {
                    socket->write(InstanceMessages::encode(Kind::progress, progress.simplified()));
                    socket->flush();
                }
            };
            answer = co_await m_commandHandler(command, report);
            // This object may have been destroyed while the command ran, and the code below uses
            // its members and signals.
            if (!self)
                co_return;
        }
        // Line breaks and runs of spaces become single spaces, which keeps an answer to one line:
        // "ok\n3 films" is sent as "ok 3 films".
        answers += InstanceMessages::encode(Kind::answer, answer.simplified());
    }
    bool hadLink = false;
    for (const QString &link : std::as_const(links)) {
        if (!linksIn({link}).isEmpty()) { // only links of our scheme are accepted
            hadLink = true;
            Q_EMIT linkReceived(link);
        }
    }
    if (!playTargets.isEmpty())
        Q_EMIT playRequested(playTargets);
    // A request with neither links, targets nor commands raises the window as well. A command with
    // a link of a foreign scheme does not, as hadLink stays false.
    if (hadLink || !playTargets.isEmpty() || commands.isEmpty()) // a command alone does not raise the window
        Q_EMIT activationRequested();
    if (!socket) // the peer gave up waiting
        co_return;
    socket->write(answers + InstanceMessages::encode(Kind::done));
    socket->flush();
    // Closes only after the pending bytes are written, so the answers are not cut off.
    socket->disconnectFromServer();
}

std::optional<QStringList> DeepLinkIntake::sendCommands(const QString &socketName, const QStringList &commands,
                                                       int timeoutMs, const Progress &onProgress)
{
    QLocalSocket socket;
    // No value means that no program was reached; an empty list means that one was reached but
    // gave no answer.
    if (!connectToRunning(socket, socketName))
        return std::nullopt;
    QByteArray payload;
    for (const QString &command : commands)
        payload += InstanceMessages::encode(Kind::command, command);
    payload += InstanceMessages::encode(Kind::end);
    socket.write(payload);
    socket.waitForBytesWritten(timeoutMs);
    return readAnswers(socket, timeoutMs, onProgress);
}
