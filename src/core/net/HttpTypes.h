#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request as it travels through an HttpClient. Interceptors change it in place, and a retry
// re-sends the very same object, so flags kept in `extra` survive every re-send.
struct HttpRequest {
    QByteArray method = "GET";
    // Relative to the client's base address ("/verify-device"), or an absolute address.
    QString path;
    QList<std::pair<QString, QString>> query;
    HttpHeaders headers;
    QByteArray body;
    // Values that travel with the request (for example the flags of the back-end client).
    QVariantMap extra;
    bool followRedirects = true;
    // A status that counts as success; by default 2xx.
    std::function<bool(int)> validateStatus;
    // A bound on the whole exchange, on top of the client's connect and receive time-outs.
    std::optional<std::chrono::milliseconds> totalTimeout;
    // The largest answer body taken; a longer one fails the request (TooLarge) as soon as it shows.
    qint64 maxBodyBytes = kDefaultMaxBodyBytes;
    // Enough for any JSON answer of the services we call.
    static constexpr qint64 kDefaultMaxBodyBytes = 8 * 1024 * 1024;

    static std::shared_ptr<HttpRequest> make(QByteArray method, QString path);

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when missing
    bool hasHeader(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);

    void setJsonBody(const QJsonValue &json);
    void setFormBody(const QList<std::pair<QString, QString>> &fields);

    bool flag(const QString &key) const { return extra.value(key).toBool(); }
    void setFlag(const QString &key, bool value) { extra.insert(key, value); }
};

struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    QUrl url; // the address that answered (after redirects)

    QByteArray header(const QByteArray &name) const;
    // The body as JSON; an undefined value when it is not JSON.
    QJsonValue json() const;
};

// A request that did not end in an accepted answer. Thrown by HttpClient::send.
class HttpFailure : public std::exception {
public:
    enum class Kind {
        ConnectTimeout, // no connection within the connect time-out
        ReceiveTimeout, // no data within the receive time-out
        TotalTimeout, // the request's own bound ran out
        BadResponse, // an answer whose status is not accepted
        BadCertificate, // the server's certificate was refused
        Connection, // any other transport failure
        Cancelled,
        TooLarge, // the answer's body is longer than the request takes
    };

    HttpFailure(Kind kind, QString message, std::shared_ptr<HttpRequest> request,
                std::optional<HttpResponse> response = std::nullopt);

    Kind kind;
    // A description for developers. It never holds the address, headers or body of the request.
    QString message;
    std::shared_ptr<HttpRequest> request;
    std::optional<HttpResponse> response;
    // What a failure stands for when an interceptor has decided it (for example "unauthorised").
    std::exception_ptr error;

    std::optional<int> statusCode() const;
    const char *what() const noexcept override;

private:
    QByteArray m_what;
};

using HttpOutcome = std::variant<HttpResponse, HttpFailure>;
