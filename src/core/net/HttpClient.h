#pragma once

#include "core/net/CancelToken.h"
#include "core/net/HttpTypes.h"

#include <QCoroTask>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

class HttpClient;

// A step that every request of a client passes through. Both hooks are asynchronous.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    // Before sending: may change the request in place.
    virtual QCoro::Task<> onRequest(HttpRequest &request);
    // After a failure: answers a response to resolve the request, or a failure to pass on.
    virtual QCoro::Task<HttpOutcome> onError(HttpFailure failure);
};

// Takes a streamed answer body piece by piece (HttpClient::stream), so that a large body never has
// to fit in memory.
class HttpBodySink {
public:
    virtual ~HttpBodySink() = default;
    // The status and headers of an accepted answer, before its first byte. An error text refuses
    // the answer: the transfer stops and fails (as cancelled) with that text.
    virtual std::optional<QString> begin(const HttpResponse &head) = 0;
    // Whether the sink takes another piece now. While it does not, reading pauses (the network
    // layer stops at its buffer limit) until the sink calls `resume`.
    virtual bool ready() const = 0;
    virtual void write(QByteArray piece) = 0;
    // A failure of the sink (for example a full disk): the transfer stops and fails with it.
    virtual std::optional<QString> failure() const = 0;

    // Set by HttpClient::stream for the length of the transfer.
    std::function<void()> resume;
};

// The clocks of the program's own service requests (the back end and the cloud document): a
// request that hangs fails instead of holding up whatever waits for it.
inline constexpr std::chrono::seconds kServiceConnectTimeout{15};
inline constexpr std::chrono::seconds kServiceReceiveTimeout{30};

struct HttpClientOptions {
    QString baseUrl; // prefix of relative paths; empty when every path is absolute
    HttpHeaders defaultHeaders;
    // Until the connection stands: connection, TLS handshake and sending the request.
    std::chrono::milliseconds connectTimeout{0};
    // Since the connection stood or the last piece of the answer came. Zero means no limit.
    std::chrono::milliseconds receiveTimeout{0};
};

// An HTTP client over QNetworkAccessManager: base address, default headers, connect and receive
// time-outs and interceptors. Certificate errors are never ignored.
class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(HttpClientOptions options, QObject *parent = nullptr);
    ~HttpClient() override;

    const HttpClientOptions &options() const { return m_options; }
    QNetworkAccessManager *network() const { return m_network; }

    // Interceptors run in the order they were added.
    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);

    // Sends the request through every interceptor; never throws.
    QCoro::Task<HttpOutcome> fetch(std::shared_ptr<HttpRequest> request);
    // Like fetch, but throws the failure.
    QCoro::Task<HttpResponse> send(std::shared_ptr<HttpRequest> request);

    // Sends the request (through the interceptors' request step only) and hands the body of an
    // accepted answer to `sink` as it arrives. Answers the status and headers (with an empty
    // body) once the whole body went to the sink; otherwise the failure: a clock, the transport,
    // an unaccepted status (its body is not read), the sink's own failure or the token's
    // cancellation (Kind::Cancelled with the sink's text or the token's reason). Never throws.
    QCoro::Task<HttpOutcome> stream(std::shared_ptr<HttpRequest> request, HttpBodySink &sink,
                                    CancelToken cancel = CancelToken());

    QUrl urlFor(const HttpRequest &request) const;

private:
    QCoro::Task<HttpOutcome> transfer(std::shared_ptr<HttpRequest> request);
    // The client's default headers with the request's own over them.
    HttpHeaders headersFor(const HttpRequest &request) const;
    QNetworkRequest networkRequestFor(const QUrl &url, const HttpHeaders &headers,
                                      QNetworkRequest::RedirectPolicy redirects) const;
    QNetworkReply *sendOnNetwork(const QNetworkRequest &networkRequest, const QByteArray &method,
                                 const QByteArray &body) const;
    // One request of a stream, to `url` with `headers`; a redirect answer (when the request follows
    // them) sets `redirect` and sends nothing to the sink.
    QCoro::Task<HttpOutcome> streamHop(std::shared_ptr<HttpRequest> request, QUrl url, HttpHeaders headers,
                                       HttpBodySink &sink, CancelToken cancel, std::optional<QUrl> &redirect);

    HttpClientOptions m_options;
    QNetworkAccessManager *m_network;
    std::vector<std::shared_ptr<HttpInterceptor>> m_interceptors;
};
