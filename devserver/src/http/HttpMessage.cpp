/*
 * Gives handlers decoded access to a request and short ways to build a response. Header lookups on
 * both sides ignore case and take the first match, while query lookups compare fully decoded keys
 * and respect case. The response builders only fill a value; its status line, length and
 * connection headers are written when the server sends it.
 */
#include "http/HttpMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Keys are compared decoded, as any web server does: "%24skiptoken" is the key "$skiptoken".
QStringList HttpRequest::queryValues(const QString &key) const
{
    QStringList values;
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == key)
            values.append(value);
    }
    return values;
}

QString HttpRequest::queryValue(const QString &key) const
{
    const QStringList values = queryValues(key);
    // With a=1&a=2 this answers "1". An absent key and an empty value look alike here; hasQuery()
    // tells them apart.
    return values.isEmpty() ? QString() : values.first();
}

bool HttpRequest::hasQuery(const QString &key) const
{
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == key)
            return true;
    }
    return false;
}

QString HttpRequest::bearerToken() const
{
    const QByteArray value = header("authorization").trimmed();
    // Only these two spellings of the scheme are recognised. The value was trimmed before, so
    // "Bearer" followed by blanks has no space left and gives an empty token.
    if (!value.startsWith("Bearer ") && !value.startsWith("bearer "))
        return {};
    // Seven is the length of the scheme and its space; further spaces are trimmed.
    return QString::fromLatin1(value.mid(7).trimmed());
}

bool HttpRequest::jsonBody(QJsonObject *out) const
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // A valid JSON array is refused as well, and *out is written only on success.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *out = doc.object();
    return true;
}

QUrlQuery HttpRequest::formBody() const
{
    QByteArray text = body;
    // In form encoding a plus stands for a space, which QUrlQuery does not translate itself. It
    // has to happen before percent-decoding, so that "a+b%2Bc" ends up as "a b+c" with its real
    // plus intact.
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

QString HttpRequest::origin() const
{
    QByteArray host = header("host");
    // A request without a Host header still gets a usable address, though without a port.
    if (host.isEmpty())
        host = "127.0.0.1";
    return QStringLiteral("http://") + QString::fromLatin1(host);
}

HttpResponse &HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            // Replaces the value in place, so a name set twice appears once, in its first position
            // and spelling.
            entry.second = value;
            return *this;
        }
    }
    headers.append({name, value});
    return *this;
}

QByteArray HttpResponse::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpResponse HttpResponse::json(int status, const QJsonValue &value)
{
    HttpResponse r;
    r.status = status;
    // Anything that is not an array is written as an object, so a bare string or number comes out
    // as {}.
    if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    r.setHeader("Content-Type", "application/json; charset=utf-8");
    return r;
}

HttpResponse HttpResponse::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.setHeader("Content-Type", contentType);
    return r;
}

HttpResponse HttpResponse::redirect(const QString &location, int status)
{
    HttpResponse r;
    r.status = status;
    // The location goes out as given, only converted to UTF-8, so the caller must have
    // percent-encoded it where needed.
    r.setHeader("Location", location.toUtf8());
    return r;
}

HttpResponse HttpResponse::empty(int status)
{
    HttpResponse r;
    r.status = status;
    return r;
}

HttpResponse HttpResponse::error(int status, const QString &message)
{
    return json(status, QJsonObject{{QStringLiteral("error"), message}});
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 416: return "Range Not Satisfiable";
    case 424: return "Failed Dependency";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // An unlisted status still gets some text, so the status line keeps its usual three parts.
    default: return "Status";
    }
}
