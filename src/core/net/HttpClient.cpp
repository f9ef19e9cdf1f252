#include "core/net/HttpClient.h"

#include "core/net/Origins.h"


#include <QCoroNetworkReply>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrlQuery>

QCoro::Task<> HttpInterceptor::onRequest(HttpRequest &)
{
    co_return;
}

QCoro::Task<HttpOutcome> HttpInterceptor::onError(HttpFailure failure)
{
    co_return failure;
}

namespace {

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QString seconds(std::chrono::milliseconds ms)
{
    return QString::number(ms.count() / 1000.0, 'g', 3) + QStringLiteral(" s");
}

// Watches one reply: the connect clock runs until the connection stands (the request was sent, or
// for TLS the handshake is done); from then on the receive clock runs, restarted by every piece of
// the answer. So a server that connects at once and takes its time over a large answer is not
// taken for an unreachable one. Upload progress keeps the running clock from expiring while a body
// is being sent. A clock that runs out aborts the reply and records why.
struct TransferWatch {
    std::optional<HttpFailure::Kind> expired;
    std::chrono::milliseconds limit{0};
    QStringList sslErrors;
};

std::shared_ptr<TransferWatch> watchReply(QNetworkReply *reply, const HttpClientOptions &options,
                                          std::optional<std::chrono::milliseconds> totalTimeout,
                                          std::optional<qint64> maxBodyBytes)
{
    auto watch = std::make_shared<TransferWatch>();
    // A body beyond the cap is never held: the reply is aborted when its length is announced or
    // as soon as that many bytes have come.
    if (maxBodyBytes) {
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, watch, cap = *maxBodyBytes](qint64 received, qint64 total) {
                             if (!watch->expired && (received > cap || total > cap)) {
                                 watch->expired = HttpFailure::Kind::TooLarge;
                                 reply->abort();
                             }
                         });
    }
    auto *idle = new QTimer(reply);
    idle->setSingleShot(true);
    auto connected = std::make_shared<bool>(false);

    QObject::connect(idle, &QTimer::timeout, reply, [reply, watch, connected, options] {
        watch->expired = *connected ? HttpFailure::Kind::ReceiveTimeout : HttpFailure::Kind::ConnectTimeout;
        watch->limit = *connected ? options.receiveTimeout : options.connectTimeout;
        reply->abort();
    });
    auto onAnswer = [idle, connected, options] {
        *connected = true;
        if (options.receiveTimeout.count() > 0)
            idle->start(options.receiveTimeout);
        else
            idle->stop();
    };
    auto onConnected = [connected, onAnswer] {
        if (!*connected)
            onAnswer();
    };
    QObject::connect(reply, &QNetworkReply::requestSent, idle, onConnected);
    QObject::connect(reply, &QNetworkReply::encrypted, idle, onConnected);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, idle, onAnswer);
    QObject::connect(reply, &QNetworkReply::readyRead, idle, onAnswer);
    QObject::connect(reply, &QNetworkReply::uploadProgress, idle, [idle](qint64 sent, qint64) {
        if (sent > 0 && idle->isActive())
            idle->start();
    });
    QObject::connect(reply, &QNetworkReply::finished, idle, &QTimer::stop);
    if (options.connectTimeout.count() > 0)
        idle->start(options.connectTimeout);

    if (totalTimeout && totalTimeout->count() > 0) {
        auto *total = new QTimer(reply);
        total->setSingleShot(true);
        QObject::connect(total, &QTimer::timeout, reply, [reply, watch, limit = *totalTimeout] {
            watch->expired = HttpFailure::Kind::TotalTimeout;
            watch->limit = limit;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, total, &QTimer::stop);
        total->start(*totalTimeout);
    }

    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [watch](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            watch->sslErrors.append(e.errorString());
        // Never ignored: the handshake fails and so does the request.
    });
    return watch;
}

QString abortMessage(const TransferWatch &watch)
{
    switch (*watch.expired) {
    case HttpFailure::Kind::TooLarge:
        return QStringLiteral("The answer is larger than expected");
    case HttpFailure::Kind::ConnectTimeout:
        return QStringLiteral("No connection within ") + seconds(watch.limit);
    case HttpFailure::Kind::ReceiveTimeout:
        return QStringLiteral("No data received for ") + seconds(watch.limit);
    default:
        return QStringLiteral("No complete answer within ") + seconds(watch.limit);
    }
}

// A description of a transport failure that names the cause without the address (which may hold
// keys or tokens in its query).
QString transportMessage(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The server closed the connection");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Host not found");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("The connection timed out");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("The request was cancelled");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("TLS handshake failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("The network is not available");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Too many redirects");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("Redirect from HTTPS to HTTP refused");
    default:
        return QStringLiteral("Network error (%1)")
            .arg(QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)));
    }
}

// Errors of the network and proxy layers: the answer, if one began, is not complete.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// The failure of a reply that ended without a complete answer (an expired clock, a refused
// certificate or a transport error); none when the reply carries an answer.
std::optional<HttpFailure> transportFailureOf(QNetworkReply *reply, const TransferWatch &watch,
                                              const std::shared_ptr<HttpRequest> &request)
{
    if (watch.expired)
        return HttpFailure(*watch.expired, abortMessage(watch), request);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !isTransportError(reply->error()))
        return std::nullopt;
    if (!watch.sslErrors.isEmpty())
        return HttpFailure(HttpFailure::Kind::BadCertificate,
                           QStringLiteral("Certificate refused: ") + watch.sslErrors.join(QStringLiteral("; ")), request);
    return HttpFailure(HttpFailure::Kind::Connection, transportMessage(reply->error()), request);
}

QString statusMessage(QNetworkReply *reply, int status)
{
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    QString message = QStringLiteral("The server answered with status %1").arg(status);
    if (!reason.isEmpty())
        message += QStringLiteral(" (%1)").arg(reason);
    return message;
}

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

} // namespace

HttpClient::HttpClient(HttpClientOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_network(new QNetworkAccessManager(this))
{
}

HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    m_interceptors.push_back(std::move(interceptor));
}

QUrl HttpClient::urlFor(const HttpRequest &request) const
{
    const bool absolute = request.path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || request.path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    QUrl url(absolute ? request.path : m_options.baseUrl + request.path);
    if (!request.query.isEmpty()) {
        QUrlQuery query(url);
        for (const auto &[key, value] : request.query)
            query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(key)),
                               QString::fromUtf8(QUrl::toPercentEncoding(value)));
        url.setQuery(query);
    }
    return url;
}

QCoro::Task<HttpOutcome> HttpClient::fetch(std::shared_ptr<HttpRequest> request)
{
    QPointer<HttpClient> self(this);
    const auto interceptors = m_interceptors; // a copy keeps them alive across the awaits
    auto closed = [&request] {
        return HttpFailure(HttpFailure::Kind::Cancelled, QStringLiteral("The client was closed"), request);
    };

    for (const auto &interceptor : interceptors) {
        co_await interceptor->onRequest(*request);
        if (!self)
            co_return closed();
    }
    HttpOutcome outcome = co_await transfer(request);
    if (!self)
        co_return closed();
    if (std::holds_alternative<HttpResponse>(outcome))
        co_return outcome;

    for (const auto &interceptor : interceptors) {
        HttpOutcome handled = co_await interceptor->onError(std::get<HttpFailure>(std::move(outcome)));
        if (!self)
            co_return closed();
        outcome = std::move(handled);
        if (std::holds_alternative<HttpResponse>(outcome))
            break;
    }
    co_return outcome;
}

QCoro::Task<HttpResponse> HttpClient::send(std::shared_ptr<HttpRequest> request)
{
    HttpOutcome outcome = co_await fetch(std::move(request));
    if (auto *failure = std::get_if<HttpFailure>(&outcome))
        throw *failure;
    co_return std::get<HttpResponse>(std::move(outcome));
}

HttpHeaders HttpClient::headersFor(const HttpRequest &request) const
{
    HttpHeaders headers = m_options.defaultHeaders;
    for (const auto &[name, value] : request.headers) {
        headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
        headers.append({name, value});
    }
    return headers;
}

QNetworkRequest HttpClient::networkRequestFor(const QUrl &url, const HttpHeaders &headers,
                                              QNetworkRequest::RedirectPolicy redirects) const
{
    QNetworkRequest networkRequest(url);
    for (const auto &[name, value] : headers)
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, redirects);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Cookies go only where a request names them: Qt's jar would hand a server's cookies to
    // every port of its host, another origin among them.
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return networkRequest;
}

// A request that carries no body goes without an upload device: with an empty one this Qt never
// reports the request as sent, and the connect clock would run until the answer. (POST and PUT
// keep theirs, so that they still announce a length of 0.)
QNetworkReply *HttpClient::sendOnNetwork(const QNetworkRequest &networkRequest, const QByteArray &method,
                                         const QByteArray &body) const
{
    const bool withoutBody = body.isEmpty() && method != "POST" && method != "PUT" && method != "PATCH";
    return withoutBody ? m_network->sendCustomRequest(networkRequest, method)
                       : m_network->sendCustomRequest(networkRequest, method, body);
}

QCoro::Task<HttpOutcome> HttpClient::transfer(std::shared_ptr<HttpRequest> request)
{
    // Redirects are followed here rather than by Qt, which would send every header (the session
    // token, a host's cookie) to wherever the server points.
    Origins::RedirectChain chain(urlFor(*request), headersFor(*request));
    QByteArray method = request->method;
    QByteArray body = request->body;

    for (;;) {
        std::unique_ptr<QNetworkReply, ReplyDeleter> reply(sendOnNetwork(
            networkRequestFor(chain.url(), chain.headers(), QNetworkRequest::ManualRedirectPolicy), method, body));
        const auto watch = watchReply(reply.get(), m_options, request->totalTimeout, request->maxBodyBytes);

        co_await reply.get();

        if (auto failure = transportFailureOf(reply.get(), *watch, request))
            co_return std::move(*failure);

        const int statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply->rawHeader("Location");
        if (request->followRedirects && isRedirect(statusCode) && !location.isEmpty()) {
            if (const auto refusal = chain.follow(location))
                co_return HttpFailure(HttpFailure::Kind::Connection, *refusal, request);
            if (statusCode == 303 || ((statusCode == 301 || statusCode == 302) && method == "POST")) {
                method = "GET";
                body.clear();
                chain.removeHeader("Content-Type");
            }
            continue;
        }

        HttpResponse response;
        response.statusCode = statusCode;
        response.headers = reply->rawHeaderPairs();
        response.body = reply->readAll();
        response.url = reply->url();
        const bool accepted = request->validateStatus ? request->validateStatus(response.statusCode)
                                                      : isSuccess(response.statusCode);
        if (accepted)
            co_return response;
        const QString message = statusMessage(reply.get(), response.statusCode);
        co_return HttpFailure(HttpFailure::Kind::BadResponse, message, request, std::move(response));
    }
}
