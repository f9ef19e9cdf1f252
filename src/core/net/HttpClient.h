#pragma once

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

    QUrl urlFor(const HttpRequest &request) const;

private:
    QCoro::Task<HttpOutcome> transfer(std::shared_ptr<HttpRequest> request);
    // The client's default headers with the request's own over them.
    HttpHeaders headersFor(const HttpRequest &request) const;
    QNetworkRequest networkRequestFor(const QUrl &url, const HttpHeaders &headers,
                                      QNetworkRequest::RedirectPolicy redirects) const;
    QNetworkReply *sendOnNetwork(const QNetworkRequest &networkRequest, const QByteArray &method,
                                 const QByteArray &body) const;

    HttpClientOptions m_options;
    QNetworkAccessManager *m_network;
    std::vector<std::shared_ptr<HttpInterceptor>> m_interceptors;
};
