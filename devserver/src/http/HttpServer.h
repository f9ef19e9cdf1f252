#pragma once

#include "http/HttpMessage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class HttpConnection;

// How a streamed answer is sent: at a limited rate, or cut off after some bytes (faults on demand).
struct StreamOptions {
    qint64 bytesPerSecond = 0;   // 0: as fast as the socket takes it
    qint64 dropAfterBytes = -1;  // -1: never; otherwise the connection is reset after this many body bytes
};

// The answer slot of one request. It may be used at once or later (a slow route); once the
// connection is gone, or the request has been answered, every call does nothing.
class HttpReply {
public:
    HttpReply() = default;
    void send(const HttpResponse &response, const StreamOptions &options = {}) const;
    // Resets the connection without any answer.
    void drop() const;
    bool isOpen() const;

private:
    friend class HttpConnection;
    HttpReply(HttpConnection *connection, quint64 serial);
    QPointer<HttpConnection> m_connection;
    quint64 m_serial = 0;
};

// A small HTTP/1.1 server on QTcpServer: keep-alive, Expect: 100-continue, a cap on header and
// body size (refused before the body is read), answers that may come later without holding up
// other connections, files streamed from disk with back-pressure, and one log line per request.
// A request head must be complete within a deadline from its first byte (a client that trickles
// it byte by byte is answered 408), and at most kMaxConnections are open: past that, a connection
// that waits between requests is closed to make room, or else the new one is refused.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpRequest &, const HttpReply &)>;

    HttpServer(Handler handler, qint64 maxBodyBytes, QObject *parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const;
    QString errorString() const;

    static constexpr qsizetype kMaxConnections = 256;

private:
    friend class HttpConnection;
    void admit(QTcpSocket *socket);

    Handler m_handler;
    qint64 m_maxBodyBytes;
    QTcpServer *m_server;
    QList<QPointer<HttpConnection>> m_connections;
};

class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, HttpServer *server);

    void send(quint64 serial, const HttpResponse &response, const StreamOptions &options);
    void drop(quint64 serial);
    bool isAwaiting(quint64 serial) const { return m_state == State::Handling && serial == m_serial; }
    // Waiting for a request, none of which has begun.
    bool isIdle() const;
    void close();

private:
    enum class State { ReadingHead, ReadingBody, Handling, Streaming, Closing };

    void onReadyRead();
    void process();
    bool parseHead(const QByteArray &head);
    void dispatch();
    void refuse(int status, const QString &message);
    void lingerIfWritten();
    void writeHead(const HttpResponse &response, qint64 contentLength);
    void pump();
    void finishResponse();
    void logLine(int status, qint64 bytes, const char *note = nullptr);

    QTcpSocket *m_socket;
    HttpServer *m_server;
    State m_state = State::ReadingHead;
    QByteArray m_buffer;
    HttpRequest m_request;
    qint64 m_bodyLength = 0;
    bool m_keepAlive = true;
    bool m_lingering = false;
    quint64 m_serial = 0;
    QElapsedTimer m_clock;
    QTimer m_idleTimer;
    QTimer m_headDeadline;

    // The file being streamed.
    std::unique_ptr<QFile> m_file;
    qint64 m_remaining = 0;
    qint64 m_sent = 0;
    int m_status = 0;
    StreamOptions m_stream;
    QTimer m_rateTimer;
};
