/*
 * Connections are taken in accept(), which gives each socket its own byte buffer. takeRequest()
 * cuts whole requests out of that buffer, and each one is recorded and then handed to the handler
 * as an Exchange. The handler writes its answer straight to the socket, at once or later through a
 * kept copy of the Exchange. All of this runs on socket signals, so the event loop must spin for
 * anything to happen. A request that arrives before a handler is set is recorded but gets no
 * answer.
 */
#pragma once

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

// A tiny HTTP/1.1 server on 127.0.0.1 whose every answer the test writes by hand: any status and
// body, answers that stall, stop half-way or trickle in. For the corners of the HTTP client that a
// well-behaved back end never shows.
//
//   ScriptedHttpServer server;
//   server.onRequest([](ScriptedHttpServer::Exchange &x) { x.reply(200, "[1,2]"); });
//   client.get(server.url("/tmdb/movie/5"));
class ScriptedHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // The first match wins. A missing header and one with an empty value both give an empty
        // result; hasHeader() tells them apart.
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[k, v] : headers) {
                if (k.compare(name, Qt::CaseInsensitive) == 0)
                    return v;
            }
            return {};
        }
        bool hasHeader(const QByteArray &name) const
        {
            for (const auto &h : headers) {
                if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            }
            return false;
        }
    };

    // One request and the connection to answer it on.
    struct Exchange {
        Request request;
        // Turns null once the socket is deleted, so an Exchange kept for a late answer then writes
        // nothing instead of using a dead pointer.
        QPointer<QTcpSocket> socket;

        void reply(int status, const QByteArray &body, const QByteArray &contentType = "application/json",
                   const QList<std::pair<QByteArray, QByteArray>> &extraHeaders = {}) const
        {
            if (!socket)
                return;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
            head += "Content-Type: " + contentType + "\r\n";
            // Counted in bytes, so "[1,2]" gives 5. The connection stays open after the answer, so
            // this length is how the client finds the end of the body.
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
            for (const auto &[k, v] : extraHeaders)
                head += k + ": " + v + "\r\n";
            head += "\r\n";
            socket->write(head + body);
        }
        // The head of an answer of `length` bytes; the body follows through send().
        void beginReply(int status, qint64 length) const
        {
            // Nothing checks the promised length against what send() writes: with a length of 10
            // and 4 bytes sent, the client goes on waiting for 6 more.
            if (socket)
                socket->write("HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\nContent-Length: "
                              + QByteArray::number(length) + "\r\n\r\n");
        }
        void send(const QByteArray &bytes) const
        {
            if (socket)
                socket->write(bytes);
        }
    };

    using Handler = std::function<void(Exchange &)>;

    ScriptedHttpServer()
        : m_server(std::make_unique<QTcpServer>())
    {
        // Port 0 lets the system pick a free port, so tests running side by side do not collide;
        // port() and baseUrl() report the chosen one.
        m_server->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] { accept(); });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()); }
    quint16 port() const { return m_server->serverPort(); }
    void onRequest(Handler handler) { m_handler = std::move(handler); }
    // When false, connections are accepted and never read from or answered.
    void setAnswering(bool answering) { m_answering = answering; }
    const QList<Request> &requests() const { return m_requests; }
    int connections() const { return m_connections; }

private:
    void accept()
    {
        // One signal can stand for several waiting connections, so take them until none is left.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++m_connections;
            socket->setParent(m_server.get());
            // Looked at once per connection, when it is taken: a later setAnswering() does not
            // change connections already open.
            if (!m_answering)
                continue;
            // Shared with the lambda, so the bytes of an incomplete request survive until the next
            // readyRead.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                while (auto request = takeRequest(*buffer)) {
                    // Recorded before the handler runs, so requests() already includes the current
                    // request inside the handler.
                    m_requests.append(*request);
                    Exchange exchange{*request, socket};
                    if (m_handler)
                        m_handler(exchange);
                }
            });
        }
    }

    static std::optional<Request> takeRequest(QByteArray &buffer)
    {
        // Until head and body are complete the buffer stays untouched, and the next call parses it
        // again from the start.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes
        // off below.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // With the blank line found at 40 and a Content-Length of 5, the body starts at 44 and the
        // request takes 49 bytes; whatever follows stays for the next one. Without that header the
        // length is 0 and the body empty.
        if (buffer.size() < end + 4 + length)
            return std::nullopt;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        return request;
    }

    std::unique_ptr<QTcpServer> m_server;
    Handler m_handler;
    bool m_answering = true;
    QList<Request> m_requests;
    int m_connections = 0;
};
