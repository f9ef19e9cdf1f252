/*
 * Turns each request into a JSON entry, replaces values with secret-looking names, and keeps the
 * newest entries in memory in order of arrival. Headers, query and JSON body share one name test,
 * and the body is walked recursively.
 */
#include "core/RequestLog.h"

#include <QDateTime>
#include <QJsonDocument>

namespace {

constexpr int kMaxEntries = 1000;
const QString kRedacted = QStringLiteral("<redacted>");

bool isSecretName(const QString &name)
{
    // The "contains" tests also catch compound names such as "refreshToken" or "new_password"; the
    // others must match in full.
    const QString n = name.toLower();
    return n.contains(QLatin1String("password")) || n.contains(QLatin1String("token"))
           || n == QLatin1String("otp") || n.contains(QLatin1String("secret"))
           || n == QLatin1String("authorization") || n == QLatin1String("cookie")
           || n == QLatin1String("session_id");
}

} // namespace

QJsonValue RequestLog::redact(const QJsonValue &value)
{
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        // A secret name hides its whole value, even an object or array, without descending into
        // it.
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), isSecretName(it.key()) ? QJsonValue(kRedacted) : redact(it.value()));
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(redact(v));
        return out;
    }
    return value;
}

void RequestLog::record(const HttpRequest &request)
{
    QJsonObject headers;
    for (const auto &[name, value] : request.headers) {
        const QString key = QString::fromLatin1(name).toLower();
        // A repeated header overwrites the earlier one, so the last value is kept.
        headers.insert(key, isSecretName(key) ? kRedacted : QString::fromLatin1(value));
    }
    QJsonObject query;
    for (const auto &[key, value] : request.query.queryItems(QUrl::FullyDecoded)) {
        const QString shown = isSecretName(key) ? kRedacted : value;
        if (query.contains(key)) {
            // A repeated key grows into an array: a=1 gives "1", a second a=2 gives ["1","2"], and
            // a third is appended to that.
            QJsonArray values = query.value(key).isArray() ? query.value(key).toArray()
                                                            : QJsonArray{query.value(key)};
            values.append(shown);
            query.insert(key, values);
        } else {
            query.insert(key, shown);
        }
    }
    QJsonObject entry{{QStringLiteral("method"), QString::fromLatin1(request.method)},
                      {QStringLiteral("path"), request.path},
                      {QStringLiteral("query"), query},
                      {QStringLiteral("headers"), headers},
                      {QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch() / 1000.0}};
    // Only a JSON object is kept as content. Other non-empty bodies, such as forms, JSON arrays or
    // broken JSON, leave just their size.
    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    if (body.isObject())
        entry.insert(QStringLiteral("body"), redact(body.object()));
    else if (!request.body.isEmpty())
        entry.insert(QStringLiteral("bodyBytes"), request.body.size());
    // Appending first and then dropping the oldest holds the list at 1000 entries: number 1001
    // pushes out the first.
    m_entries.append(entry);
    if (m_entries.size() > kMaxEntries)
        m_entries.removeFirst();
}

QJsonArray RequestLog::entries(const QString &pathPrefix) const
{
    QJsonArray out;
    for (const QJsonObject &e : m_entries) {
        if (e.value(QStringLiteral("path")).toString().startsWith(pathPrefix))
            out.append(e);
    }
    return out;
}
