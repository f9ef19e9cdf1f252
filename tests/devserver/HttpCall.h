#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

// One HTTP exchange through Qt's network stack, awaited (tests only).
struct HttpResult {
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    qint64 elapsedMs = 0;

    QJsonObject json() const;
    QByteArray header(const QByteArray &name) const;
    // The "message" of the error object of a Google-style error answer.
    QString errorMessage() const;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

HttpResult httpCall(QNetworkAccessManager &nam, const QByteArray &method, const QUrl &url,
                    const QByteArray &body = {}, const Headers &headers = {}, int timeoutMs = 15000);
HttpResult httpJson(QNetworkAccessManager &nam, const QByteArray &method, const QUrl &url, const QJsonObject &body,
                    const Headers &headers = {});
Headers bearer(const QString &token);
// The payload of a JWT (no signature check).
QJsonObject jwtPayload(const QString &token);
