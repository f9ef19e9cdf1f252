/*
 * Searches and edits a request's or answer's headers as a list of pairs, comparing names without
 * regard to case. The body setters write the bytes and the matching Content-Type together,
 * replacing earlier ones. An answer parses its body afresh on each json() call, keeping no result.
 */
#include "core/net/HttpTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The first match wins. A missing header and one with an empty value both give an empty result;
// hasHeader tells them apart.
QByteArray findHeader(const HttpHeaders &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace

std::shared_ptr<HttpRequest> HttpRequest::make(QByteArray method, QString path)
{
    auto request = std::make_shared<HttpRequest>();
    request->method = std::move(method);
    request->path = std::move(path);
    return request;
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

bool HttpRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Drops all spellings of the name, so one entry remains, at the end of the list.
    removeHeader(name);
    headers.append({name, value});
}

void HttpRequest::removeHeader(const QByteArray &name)
{
    headers.removeIf([&](const auto &entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}

void HttpRequest::setJsonBody(const QJsonValue &json)
{
    if (json.isArray())
        body = QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    else
        body = QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    setHeader("Content-Type", "application/json");
}

void HttpRequest::setFormBody(const QList<std::pair<QString, QString>> &fields)
{
    QByteArray form;
    for (const auto &[key, value] : fields) {
        // Each pair adds at least its '=', so only the first goes without a separator: ("a b",
        // "1&2") and ("c", "") give a%20b=1%262&c=.
        if (!form.isEmpty())
            form += '&';
        form += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    body = form;
    setHeader("Content-Type", "application/x-www-form-urlencoded");
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

QJsonValue HttpResponse::json() const
{
    QJsonParseError error;
    // Wrapping accepts any JSON value at the top level, not only objects and arrays.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    // An empty body parses as [] and 1,2 as [1,2]; the size check turns both away.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}

// m_what reads the member, as the parameter is already moved from; this needs message declared
// before m_what. Changing message later leaves what() as it was.
HttpFailure::HttpFailure(Kind kind, QString message, std::shared_ptr<HttpRequest> request,
                         std::optional<HttpResponse> response)
    : kind(kind)
    , message(std::move(message))
    , request(std::move(request))
    , response(std::move(response))
    , m_what(this->message.toUtf8())
{
}

std::optional<int> HttpFailure::statusCode() const
{
    if (response)
        return response->statusCode;
    return std::nullopt;
}

const char *HttpFailure::what() const noexcept
{
    return m_what.constData();
}
