#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One parsed request. Header names keep their case; look them up with header().
struct HttpRequest {
    QByteArray method;
    QByteArray target;     // the request target as sent
    QString path;          // percent-decoded path, without the query
    QStringList segments;  // the path split at "/", each segment decoded on its own
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;
    QHostAddress peer;

    QByteArray header(QByteArrayView name) const;
    // Keys and values fully decoded; "" when absent.
    QString queryValue(const QString &key) const;
    QStringList queryValues(const QString &key) const;
    bool hasQuery(const QString &key) const;
    // The bearer credential of the Authorization header, or "" when there is none.
    QString bearerToken() const;
    // Parses the body as JSON; false when it is not a JSON object.
    bool jsonBody(class QJsonObject *out) const;
    // Fields of an application/x-www-form-urlencoded body.
    QUrlQuery formBody() const;
    // The base address of this server as the client reached it ("http://127.0.0.1:PORT").
    QString origin() const;
};

// One response: a body in memory, or a file (or a byte range of it) streamed from disk.
struct HttpResponse {
    int status = 200;
    HeaderList headers;
    QByteArray body;
    QString filePath;      // when set, the body is this file's bytes [fileOffset, fileOffset + fileLength)
    qint64 fileOffset = 0;
    qint64 fileLength = 0;

    HttpResponse &setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(QByteArrayView name) const;

    static HttpResponse json(int status, const QJsonValue &value);
    static HttpResponse text(int status, const QByteArray &body,
                             const QByteArray &contentType = "text/plain; charset=utf-8");
    static HttpResponse redirect(const QString &location, int status = 302);
    static HttpResponse empty(int status);
    // {"error": message} with the given status: the devserver's own error form.
    static HttpResponse error(int status, const QString &message);
};

QByteArray reasonPhrase(int status);
