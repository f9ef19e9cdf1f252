/*
 * Serves one loopback connection from request head to close, driven by socket, timer and reply
 * signals. readHead collects the head, start turns it into an upstream address and a header set,
 * and sendUpstream issues one hop; a redirect seen in onUpstreamHead leads back to sendUpstream,
 * while any other final status sends the asker its head. From then on pump moves the body, woken
 * by either side. m_headSent, m_upstreamDone and m_closing only go from false to true, and they
 * decide what a late signal may still do.
 */
#include "core/net/ProxyExchange.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

Q_LOGGING_CATEGORY(lcProxy, "ciravo.proxy")

namespace {

// A request head larger than this is no media request.
constexpr qsizetype kMaxHeadBytes = 16 * 1024;
constexpr int kHeadTimeoutMs = 10000;
// No byte from the origin for this long ends the exchange.
constexpr int kUpstreamIdleMs = 30000;
// What is held between the origin and the asker: the origin is read no faster than the asker takes.
constexpr qint64 kReadBuffer = 512 * 1024;
// pump() tests this before each chunk, so body bytes can lift the queue to at most one byte short
// of 1 MiB + 64 KiB.
constexpr qint64 kWriteHighWater = 1024 * 1024;
constexpr qint64 kChunk = 64 * 1024;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What the asker's request may add to the route's headers: how much of the body it wants, and
// which kinds of body it takes. Nothing else it sends goes on.
const char *const kForwardedHeaders[] = {"Range", "If-Range", "Accept", "User-Agent"};

// What of the origin's answer is passed back: the description of the body, never a redirect, a
// cookie or anything about the connection.
const char *const kReturnedHeaders[] = {"Content-Type",  "Content-Length", "Content-Range",       "Accept-Ranges",
                                        "Last-Modified", "ETag",           "Content-Encoding", "Content-Disposition"};

bool hasHeader(const HttpHeaders &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

ProxyExchange::ProxyExchange(qintptr descriptor, std::shared_ptr<const ProxyRoutes> routes,
                             QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_network(network)
    , m_socket(new QTcpSocket(this))
    , m_headClock(new QTimer(this))
{
    // On failure nothing is connected yet, so no signal would clean up; deletion is deferred
    // because the constructor is still running.
    if (!m_socket->setSocketDescriptor(descriptor)) {
        deleteLater();
        return;
    }
    connect(m_socket, &QTcpSocket::readyRead, this, &ProxyExchange::readHead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &ProxyExchange::pump);
    // Orderly closes and aborts alike end here, which makes this the one place a connected
    // exchange deletes itself.
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        dropUpstream();
        deleteLater();
    });
    m_headClock->setSingleShot(true);
    connect(m_headClock, &QTimer::timeout, this, [this] { m_socket->abort(); });
    m_headClock->start(kHeadTimeoutMs);
}

ProxyExchange::~ProxyExchange()
{
    // The reply belongs to the network manager, not to this object, so it would outlive the
    // exchange.
    dropUpstream();
}

void ProxyExchange::readHead()
{
    if (m_chain || m_closing) {
        m_socket->readAll(); // one request per connection: anything after it is not read
        return;
    }
    m_buffer += m_socket->readAll();
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > kMaxHeadBytes)
            fail(431, "Request Header Fields Too Large", QStringLiteral("the request head is too large"));
        return;
    }
    m_headClock->stop();
    start(m_buffer.left(end));
    m_buffer.clear();
}

void ProxyExchange::start(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    m_method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    if (m_method != "GET" && m_method != "HEAD")
        return fail(405, "Method Not Allowed", QStringLiteral("only GET and HEAD are served"));
    if (!target.startsWith('/'))
        return fail(400, "Bad Request", QStringLiteral("the request names no path"));

    // "/<key>" and then the path and query on the route's origin.
    const qsizetype keyEnd = target.indexOf('/', 1);
    // For "/ab12/v/a.mp4?x=1" keyEnd is 5, the key is "ab12" and rest is "/v/a.mp4?x=1"; for
    // "/ab12" there is no second slash and rest becomes "/".
    const QByteArray key = target.mid(1, keyEnd < 0 ? -1 : keyEnd - 1);
    const QByteArray rest = keyEnd < 0 ? QByteArray("/") : target.mid(keyEnd);
    const std::optional<ProxyRoutes::Route> route = m_routes->find(QString::fromLatin1(key));
    if (!route)
        return fail(404, "Not Found", QStringLiteral("no such route"));

    // rest starts with a slash in both cases, so the asker's text lands after the host and port,
    // in the path and query.
    const QUrl upstream = QUrl::fromEncoded(
        route->origin.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment) + rest);
    // The route's own headers come first and win: a forwarded header is added only if its name is
    // not there yet, so of a repeated one the first counts.
    HttpHeaders headers = route->headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        for (const char *forwarded : kForwardedHeaders) {
            if (name.compare(forwarded, Qt::CaseInsensitive) == 0 && !hasHeader(headers, name))
                headers.append({QByteArray(forwarded), line.mid(colon + 1).trimmed()});
        }
    }
    // Lengths and ranges must be those of the file itself.
    headers.removeIf([](const auto &h) { return h.first.compare("Accept-Encoding", Qt::CaseInsensitive) == 0; });
    // Naming an encoding here also turns off Qt's own decompression, which would make the body
    // differ from the Content-Length passed back.
    headers.append({QByteArray("Accept-Encoding"), QByteArray("identity")});
    m_chain.emplace(upstream, std::move(headers));
    sendUpstream();
}

void ProxyExchange::sendUpstream()
{
    QNetworkRequest request(m_chain->url());
    for (const auto &[name, value] : m_chain->headers())
        request.setRawHeader(name, value);
    // Qt must not follow redirects itself, or onUpstreamHead() would not see the hop and m_chain
    // could not judge it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(kUpstreamIdleMs);
    QNetworkReply *reply = m_network->sendCustomRequest(request, m_method);
    reply->setReadBufferSize(kReadBuffer);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &ProxyExchange::onUpstreamHead);
    connect(reply, &QNetworkReply::readyRead, this, &ProxyExchange::pump);
    connect(reply, &QNetworkReply::finished, this, &ProxyExchange::onUpstreamFinished);
}

// Runs on metaDataChanged and once more from onUpstreamFinished(); m_headSent keeps the head from
// being written twice.
void ProxyExchange::onUpstreamHead()
{
    if (m_headSent || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    const int code = status.toInt();
    if (code >= 100 && code < 200)
        return;
    const QByteArray location = m_reply->rawHeader("Location");
    // A redirect status without a Location cannot be followed and goes to the asker as the final
    // answer; so does 304, which isRedirect() leaves out.
    if (isRedirect(code) && !location.isEmpty()) {
        // The old hop goes first: sendUpstream() overwrites m_reply, and the former reply would
        // stay connected to these slots.
        dropUpstream();
        if (const auto refusal = m_chain->follow(location))
            return fail(502, "Bad Gateway", *refusal);
        sendUpstream();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(code) + ' '
        + m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toLatin1() + "\r\n";
    for (const char *name : kReturnedHeaders) {
        if (m_reply->hasRawHeader(name))
            head += QByteArray(name) + ": " + m_reply->rawHeader(name) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    m_headSent = true;
    m_socket->write(head);
    pump();
}

void ProxyExchange::onUpstreamFinished()
{
    if (!m_reply)
        return;
    onUpstreamHead();
    if (!m_reply)
        return; // a redirect: the next hop is under way, or the exchange ended
    const QNetworkReply::NetworkError error = m_reply->error();
    // Qt numbers its errors by layer: connection and proxy failures lie below ContentAccessDenied
    // (201). A 404 from the origin is ContentNotFoundError (203), a full answer to pass on, not a
    // broken one.
    const bool transportError = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    if (!m_headSent) {
        fail(502, "Bad Gateway", QStringLiteral("the server gave no answer (%1)").arg(m_reply->errorString()));
        return;
    }
    if (transportError) {
        // The body broke off: the asker must not take what came for the whole of it.
        pump();
        m_socket->flush();
        m_socket->abort();
        return;
    }
    // The reply can still hold unread bytes; pump() closes only once they are gone, and
    // bytesWritten wakes it for the rest.
    m_upstreamDone = true;
    pump();
}

void ProxyExchange::pump()
{
    if (!m_headSent || m_closing)
        return;
    while (m_reply && m_reply->bytesAvailable() > 0 && m_socket->bytesToWrite() < kWriteHighWater)
        m_socket->write(m_reply->read(kChunk));
    if (m_upstreamDone && (!m_reply || m_reply->bytesAvailable() == 0)) {
        // Closing writes out the queue, and each bytesWritten calls pump() again; the flag makes
        // those calls return.
        m_closing = true;
        m_socket->disconnectFromHost(); // after what is still to be written
    }
}

void ProxyExchange::fail(int status, const QByteArray &reason, const QString &why)
{
    qCInfo(lcProxy).noquote() << "[Proxy] answered" << status << "-" << why;
    dropUpstream();
    m_closing = true;
    m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
                    + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    m_socket->disconnectFromHost();
}

void ProxyExchange::dropUpstream()
{
    if (!m_reply)
        return;
    // m_reply is cleared and the signals are cut before abort(), because abort() emits finished at
    // once and would re-enter onUpstreamFinished().
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}
