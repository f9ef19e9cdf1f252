/*
 * Sends a request through QNetworkAccessManager and blocks in a local event loop until it finishes
 * or times out, so that a test reads as straight-line code. httpJson serialises its body and goes
 * through httpCall; the accessors of the result parse the stored body anew on each call. Other
 * replies of the same manager keep moving while that loop runs.
 */
#include "HttpCall.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

QJsonObject HttpResult::json() const
{
    return QJsonDocument::fromJson(body).object();
}

QByteArray HttpResult::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString HttpResult::errorMessage() const
{
    // Missing or mistyped levels turn into empty values, so a body that is not JSON gives an empty
    // string.
    return json().value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
}

HttpResult httpCall(QNetworkAccessManager &nam, const QByteArray &method, const QUrl &url, const QByteArray &body,
                    const Headers &headers, int timeoutMs)
{
    QNetworkRequest request(url);
    // A redirect comes back with its own 3xx status instead of being followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QElapsedTimer clock;
    clock.start();
    // A custom "HEAD" would wait for the body its Content-Length announces.
    QNetworkReply *reply = method == "HEAD" ? nam.head(request) : nam.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Whichever comes first ends the loop; with the loop as context, the timer cannot fire once
    // the loop is gone.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    HttpResult result;
    // abort() alone would be reported as a cancelled operation; setting TimeoutError here tells a
    // timeout apart.
    if (!reply->isFinished()) {
        reply->abort();
        result.error = QNetworkReply::TimeoutError;
    } else {
        result.error = reply->error();
    }
    // Without an answer the attribute is an invalid QVariant, which toInt() turns into 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    result.elapsedMs = clock.elapsed();
    reply->deleteLater();
    return result;
}

HttpResult httpJson(QNetworkAccessManager &nam, const QByteArray &method, const QUrl &url, const QJsonObject &body,
                    const Headers &headers)
{
    Headers all = headers;
    all.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return httpCall(nam, method, url, QJsonDocument(body).toJson(QJsonDocument::Compact), all);
}

Headers bearer(const QString &token)
{
    return {{"Authorization", "Bearer " + token.toLatin1()}};
}

QJsonObject jwtPayload(const QString &token)
{
    // A token "a.b.c" splits into three parts, and parts[1] is the payload "b".
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
}
