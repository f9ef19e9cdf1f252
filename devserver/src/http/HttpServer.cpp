/*
 * Accepts TCP connections and runs each through a cycle of reading a head, reading a body,
 * handling and, for files, streaming. The handler gets a reply object tied to the request's serial
 * number and may answer through it at once or later. A finished response either closes the socket
 * or returns the connection to reading, where bytes already buffered become the next request.
 * Timers bound silence, slow heads and lingering closes, and also pace throttled downloads.
 * Closing is the final state: it is set before a socket is aborted so that the disconnect is not
 * logged as the client's doing.
 */
#include "http/HttpServer.h"

#include "core/Log.h"
#include "http/HalfClose.h"
#include "http/RequestHead.h"

#include <QTcpServer>
#include <algorithm>
#include <QTcpSocket>

namespace {

constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qint64 kChunkBytes = 64 * 1024;
// Stops reading from the file once this much waits in the socket, so a slow client does not pull a
// large file into memory.
constexpr qint64 kSocketHighWater = 256 * 1024;
constexpr int kIdleTimeoutMs = 120 * 1000;
// From the first byte of a request head to its end, however the bytes trickle in.
constexpr int kHeadDeadlineMs = 5 * 1000;
// Throttled downloads send one portion per tick, which makes 20 portions a second.
constexpr int kRateTickMs = 50;
// How long a refused client may go on sending before its connection is cut.
constexpr int kLingerMs = 2000;

} // namespace

// --- HttpReply -------------------------------------------------------------------------------

HttpReply::HttpReply(HttpConnection *connection, quint64 serial)
    : m_connection(connection)
    , m_serial(serial)
{
}

void HttpReply::send(const HttpResponse &response, const StreamOptions &options) const
{
    // The serial names the request this reply belongs to. The connection checks it before acting,
    // so a reply kept past its own request does not answer a later one.
    if (m_connection)
        m_connection->send(m_serial, response, options);
}

void HttpReply::drop() const
{
    if (m_connection)
        m_connection->drop(m_serial);
}

bool HttpReply::isOpen() const
{
    return m_connection && m_connection->isAwaiting(m_serial);
}

// --- HttpServer ------------------------------------------------------------------------------

HttpServer::HttpServer(Handler handler, qint64 maxBodyBytes, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_maxBodyBytes(maxBodyBytes)
    , m_server(new QTcpServer(this))
{
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            admit(socket);
    });
}

HttpServer::~HttpServer() = default;

void HttpServer::admit(QTcpSocket *socket)
{
    // Connections delete themselves after a disconnect and leave null pointers here. They must go
    // first, both for a true count and because the search below dereferences every entry.
    m_connections.removeIf([](const QPointer<HttpConnection> &c) { return c.isNull(); });
    if (m_connections.size() >= kMaxConnections) {
        // Full: a connection that waits between requests makes room (its client opens another
        // when it needs one); when every one is in the middle of a request, the newcomer waits
        // for none and is closed.
        const auto idle = std::find_if(m_connections.begin(), m_connections.end(),
                                       [](const QPointer<HttpConnection> &c) { return c->isIdle(); });
        if (idle == m_connections.end()) {
            qCInfo(lcHttp).noquote() << QStringLiteral("[http] %1 connections open: one refused").arg(kMaxConnections);
            // No HttpConnection exists yet for this socket, so it is cut and deleted here.
            socket->abort();
            socket->deleteLater();
            return;
        }
        (*idle)->close();
        // close() leads at most to a deferred delete and does not touch the list, so the iterator
        // is still valid.
        m_connections.erase(idle);
    }
    m_connections.append(new HttpConnection(socket, this));
}

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 HttpServer::port() const
{
    return m_server->serverPort();
}

QString HttpServer::errorString() const
{
    return m_server->errorString();
}

// --- HttpConnection --------------------------------------------------------------------------

HttpConnection::HttpConnection(QTcpSocket *socket, HttpServer *server)
    : QObject(server)
    , m_socket(socket)
    , m_server(server)
{
    // The connection owns the socket from here on, and deleting the connection deletes both.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    // Free space in the socket drives unthrottled streaming; throttled streaming is left to the
    // rate timer, or it would exceed its rate. After a refusal the same signal tells when the
    // answer has been written out.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_state == State::Streaming && m_stream.bytesPerSecond == 0)
            pump();
        lingerIfWritten();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        // Only a disconnect during an unfinished request is logged. In Handling no status has been
        // sent yet, so 0 is passed and shown as "none".
        if (m_state == State::Handling || m_state == State::Streaming)
            logLine(m_state == State::Streaming ? m_status : 0, m_sent, "client closed the connection first");
        m_state = State::Closing;
        deleteLater();
    });
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(kIdleTimeoutMs);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        // Bytes arriving while a request is being answered restart this timer, so the state check
        // keeps it from cutting a response that takes long.
        if (m_state == State::ReadingHead || m_state == State::ReadingBody)
            m_socket->abort();
    });
    m_idleTimer.start();
    m_headDeadline.setSingleShot(true);
    m_headDeadline.setInterval(kHeadDeadlineMs);
    connect(&m_headDeadline, &QTimer::timeout, this, [this] {
        if (m_state != State::ReadingHead)
            return;
        // Clears the previous request on this connection, which the log line would otherwise name.
        m_request = HttpRequest();
        refuse(408, QStringLiteral("request head not complete within %1 s").arg(kHeadDeadlineMs / 1000));
    });
    m_rateTimer.setInterval(kRateTickMs);
    connect(&m_rateTimer, &QTimer::timeout, this, &HttpConnection::pump);
}

void HttpConnection::onReadyRead()
{
    // After a refusal, incoming bytes are read and dropped so that they do not sit unread when the
    // socket closes.
    if (m_state == State::Closing) {
        m_socket->readAll();
        return;
    }
    m_buffer.append(m_socket->readAll());
    // A client that keeps sending while its request is being answered gets no unbounded buffer.
    if (m_buffer.size() > m_server->m_maxBodyBytes + kMaxHeadBytes) {
        m_state = State::Closing;
        m_socket->abort();
        return;
    }
    // Restarted on every arrival, so it measures silence. The head deadline below is started once
    // and not extended, so sending a byte now and then does not prolong it.
    m_idleTimer.start();
    if (m_state == State::ReadingHead && !m_buffer.isEmpty() && !m_headDeadline.isActive())
        m_headDeadline.start();
    process();
}

bool HttpConnection::isIdle() const
{
    // A partly received head counts as busy, so admit() does not close a connection whose request
    // has begun.
    return m_state == State::ReadingHead && m_buffer.isEmpty();
}

void HttpConnection::close()
{
    // The state goes first because abort() can emit disconnected right away.
    m_state = State::Closing;
    m_socket->abort();
}

void HttpConnection::process()
{
    if (m_state == State::ReadingHead) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            // This catches a head whose end has not come yet; the check below catches a complete
            // one that is too large, as when much data arrives at once.
            if (m_buffer.size() > kMaxHeadBytes) {
                m_request = HttpRequest();
                refuse(431, QStringLiteral("request head larger than %1 bytes").arg(kMaxHeadBytes));
            }
            return;
        }
        if (end > kMaxHeadBytes) {
            m_request = HttpRequest();
            refuse(431, QStringLiteral("request head larger than %1 bytes").arg(kMaxHeadBytes));
            return;
        }
        m_headDeadline.stop();
        const QByteArray head = m_buffer.left(end);
        // Removes the head and its four-byte terminator: for "GET / HTTP/1.1" end is 14, so 18
        // bytes go and the body starts the buffer.
        m_buffer.remove(0, end + 4);
        // The logged duration starts with the complete head, so it includes reading the body but
        // not waiting for the request.
        m_clock.start();
        // On false the refusal has already been sent and the state is Closing.
        if (!parseHead(head))
            return;
        m_state = State::ReadingBody;
    }
    if (m_state == State::ReadingBody) {
        // With no body the length is 0, so the request is dispatched in the same call. Otherwise
        // the next arrival comes back to this point.
        if (m_buffer.size() < m_bodyLength)
            return;
        m_request.body = m_buffer.left(m_bodyLength);
        // Whatever remains belongs to a following request and waits in the buffer until this one
        // is answered.
        m_buffer.remove(0, m_bodyLength);
        dispatch();
    }
}

bool HttpConnection::parseHead(const QByteArray &head)
{
    RequestHead parsed = RequestHead::parse(head, m_server->m_maxBodyBytes);
    m_request = std::move(parsed.request);
    // Set after the move, which replaces the whole request, and before the refusal, whose log line
    // uses m_request.
    m_request.peer = m_socket->peerAddress();
    if (parsed.refusal != 0) {
        refuse(parsed.refusal, parsed.reason);
        return false;
    }
    m_keepAlive = parsed.keepAlive;
    m_bodyLength = parsed.bodyLength;
    // The client may be holding its body back until it is told to go on. When the whole body is
    // already here, the interim answer is skipped.
    if (m_bodyLength > 0 && m_request.header("expect").toLower() == "100-continue"
        && m_buffer.size() < m_bodyLength) {
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    return true;
}

void HttpConnection::dispatch()
{
    // State and serial must be set before the handler runs, because it may call send() before it
    // returns.
    m_state = State::Handling;
    m_idleTimer.stop();
    m_sent = 0;
    ++m_serial;
    m_server->m_handler(m_request, HttpReply(this, m_serial));
}

void HttpConnection::refuse(int status, const QString &message)
{
    // The request cannot be read to its end: answer and close the connection.
    m_keepAlive = false;
    // A head refused before its end has no running clock yet.
    if (!m_clock.isValid())
        m_clock.start();
    const HttpResponse response = HttpResponse::error(status, message);
    writeHead(response, response.body.size());
    m_socket->write(response.body);
    logLine(status, response.body.size(), message.toUtf8().constData());
    // Close gracefully although the client may still be sending: stop writing once the answer is
    // out, read and drop what still comes, and only then close. Closing with unread data would
    // reset the connection and the client could lose the answer.
    m_state = State::Closing;
    m_lingering = true;
    // The answer may already have left the socket's buffer, in which case no further bytesWritten
    // would trigger this.
    lingerIfWritten();
    // Cuts the connection after two seconds if the client has not closed its side by then.
    QTimer::singleShot(kLingerMs, this, [this] { m_socket->abort(); });
}

void HttpConnection::lingerIfWritten()
{
    // Qt may still hold unsent bytes, which ending the sending side too early would cut off. The
    // descriptor is -1 once the socket is closed, and clearing the flag makes this happen only
    // once.
    if (m_lingering && m_socket->bytesToWrite() == 0 && m_socket->socketDescriptor() >= 0) {
        m_lingering = false;
        stopSending(m_socket->socketDescriptor());
    }
}

void HttpConnection::writeHead(const HttpResponse &response, qint64 contentLength)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                      + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers) {
        // Both headers are written below from the real length and the connection's own state;
        // copying the handler's would send them twice.
        if (name.compare("content-length", Qt::CaseInsensitive) == 0
            || name.compare("connection", Qt::CaseInsensitive) == 0)
            continue;
        head += name + ": " + value + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    head += m_keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "Server: ciravo-devserver\r\n\r\n";
    m_socket->write(head);
}

void HttpConnection::send(quint64 serial, const HttpResponse &response, const StreamOptions &options)
{
    // A reply that comes too late, or for another request, is ignored.
    if (!isAwaiting(serial))
        return;
    const bool head = m_request.method == "HEAD";
    m_status = response.status;
    if (response.filePath.isEmpty()) {
        // For HEAD the length is still that of the body a GET would bring, and only the body is
        // left out.
        writeHead(response, response.body.size());
        if (!head)
            m_socket->write(response.body);
        logLine(response.status, head ? 0 : response.body.size());
        finishResponse();
        return;
    }
    m_file = std::make_unique<QFile>(response.filePath);
    // The file is opened and positioned before any head goes out, since the status can no longer
    // change to 500 after that.
    if (!m_file->open(QIODevice::ReadOnly) || !m_file->seek(response.fileOffset)) {
        m_file.reset();
        const HttpResponse failure = HttpResponse::error(500, QStringLiteral("file cannot be read"));
        writeHead(failure, failure.body.size());
        m_socket->write(failure.body);
        logLine(500, failure.body.size());
        finishResponse();
        return;
    }
    writeHead(response, response.fileLength);
    if (head || response.fileLength == 0) {
        m_file.reset();
        logLine(response.status, 0);
        finishResponse();
        return;
    }
    m_remaining = response.fileLength;
    m_sent = 0;
    m_stream = options;
    // pump() does nothing outside this state, so it is set before the first call.
    m_state = State::Streaming;
    if (m_stream.bytesPerSecond > 0)
        m_rateTimer.start();
    pump();
}

void HttpConnection::pump()
{
    if (m_state != State::Streaming || !m_file)
        return;
    // The allowance for one tick: 1,000,000 bytes per second gives 50,000 per 50 ms. A rate of 10
    // would round down to 0 and stall, so at least one byte is sent, which makes 20 bytes per
    // second the lowest real rate.
    qint64 budget = m_stream.bytesPerSecond > 0
                        ? qMax<qint64>(1, m_stream.bytesPerSecond * kRateTickMs / 1000)
                        : kChunkBytes;
    while (m_remaining > 0 && budget > 0 && m_socket->bytesToWrite() < kSocketHighWater) {
        qint64 want = qMin(qMin(budget, kChunkBytes), m_remaining);
        // A negative limit means no drop. With a limit of 100,000 on a larger unthrottled file,
        // the portions are 65,536 and 34,464, and the next would be 0, which ends the loop exactly
        // at the limit.
        if (m_stream.dropAfterBytes >= 0)
            want = qMin(want, m_stream.dropAfterBytes - m_sent);
        if (want <= 0)
            break;
        const QByteArray chunk = m_file->read(want);
        if (chunk.isEmpty()) {
            // The file shrank under us: nothing more to send that matches the promised length.
            logLine(m_status, m_sent, "file shrank while being sent");
            // The promised Content-Length cannot be met any more, so cutting the connection is how
            // the client learns that the body is incomplete.
            m_state = State::Closing;
            m_socket->abort();
            return;
        }
        m_socket->write(chunk);
        m_sent += chunk.size();
        m_remaining -= chunk.size();
        budget -= chunk.size();
        // Without a rate the budget is refilled each round, so the loop ends at the high-water
        // mark, the drop limit or the end of the range.
        if (m_stream.bytesPerSecond == 0)
            budget = kChunkBytes;
    }
    // A limit at or beyond the end of the body has no effect, because nothing remains by then and
    // the response finishes normally. A limit of 0 drops the connection right after the head.
    if (m_stream.dropAfterBytes >= 0 && m_sent >= m_stream.dropAfterBytes && m_remaining > 0) {
        m_rateTimer.stop();
        m_file.reset();
        logLine(m_status, m_sent, "connection dropped mid-body (fault)");
        m_state = State::Closing;
        // abort() discards what Qt still buffers, so flush() first passes on as much as the system
        // will take.
        m_socket->flush();
        m_socket->abort();
        return;
    }
    // Everything has been handed to the socket here, though some of it may still be waiting to go
    // out.
    if (m_remaining == 0) {
        m_rateTimer.stop();
        m_file.reset();
        logLine(m_status, m_sent);
        finishResponse();
    }
}

void HttpConnection::drop(quint64 serial)
{
    if (!isAwaiting(serial))
        return;
    // Logged before the state changes, with status 0 because no response was sent.
    logLine(0, 0, "connection dropped (fault)");
    m_state = State::Closing;
    m_socket->abort();
}

void HttpConnection::finishResponse()
{
    if (!m_keepAlive) {
        m_state = State::Closing;
        // Unlike abort(), this lets the bytes already written go out before the socket closes.
        m_socket->disconnectFromHost();
        return;
    }
    m_state = State::ReadingHead;
    // Keeps a refusal of the next head from being timed from this request.
    m_clock.invalidate();
    m_idleTimer.start();
    if (!m_buffer.isEmpty()) {
        // These bytes have already been read from the socket, so no new readyRead is due for them;
        // the deadline and the parsing have to be started here.
        m_headDeadline.start();
        // Run from the event loop, because a direct call would nest process(), dispatch() and
        // send() one level deeper for each buffered request. The state is checked again since new
        // data may have started that request in the meantime.
        QTimer::singleShot(0, this, [self = QPointer<HttpConnection>(this)] {
            if (self && self->m_state == State::ReadingHead)
                self->process();
        });
    }
}

void HttpConnection::logLine(int status, qint64 bytes, const char *note)
{
    // Only the path: queries may carry API keys. The ticket of a signed download address is a
    // credential too, so it is left out.
    QString path = m_request.path.isEmpty() ? QStringLiteral("-") : m_request.path;
    // With the segments files, T, a and b, the logged path ends in "a/b" and a placeholder takes
    // the place of T.
    if (path.startsWith(QLatin1String("/files/")) && m_request.segments.size() >= 3)
        path = QStringLiteral("/files/<ticket>/") + m_request.segments.mid(2).join(QLatin1Char('/'));
    const qint64 ms = m_clock.isValid() ? m_clock.elapsed() : 0;
    QString line = QStringLiteral("[http] %1 %2 -> %3 (%4 ms, %5 B)")
                       .arg(QString::fromLatin1(m_request.method.isEmpty() ? "-" : m_request.method),
                            path, status ? QString::number(status) : QStringLiteral("none"))
                       .arg(ms)
                       .arg(bytes);
    if (note)
        line += QStringLiteral(" ") + QString::fromUtf8(note);
    qCInfo(lcHttp).noquote() << line;
}
