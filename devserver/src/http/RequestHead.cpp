/*
 * Turns the text of a request head into a RequestHead without touching a socket. The request line
 * comes first, then the headers, the target and the body length. The first problem ends parsing
 * through refused(), so a caller must look at refusal before using the rest: a refused head is
 * filled only as far as parsing got.
 */
#include "http/RequestHead.h"

#include <QUrl>

namespace {

// Compares whole segments, so names such as "a..b" or "..." are let through.
bool hasDotDotSegment(const QStringList &segments)
{
    for (const QString &s : segments) {
        if (s == QLatin1String(".."))
            return true;
    }
    return false;
}

// Takes the head by value, so what was parsed before the problem stays in the result. Keep-alive
// is turned off whatever the headers asked for.
RequestHead refused(RequestHead head, int status, const QString &reason)
{
    head.refusal = status;
    head.reason = reason;
    head.keepAlive = false;
    return head;
}

} // namespace

RequestHead RequestHead::parse(const QByteArray &text, qint64 maxBodyBytes)
{
    RequestHead head;
    HttpRequest &request = head.request;
    const QList<QByteArray> lines = text.split('\n');
    // trimmed() takes off the '\r' left over from splitting at '\n'. split() keeps empty parts, so
    // two spaces in a row give more than three and are refused.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return refused(head, 400, QStringLiteral("malformed request line"));
    request.method = requestLine[0];
    request.target = requestLine[1];
    const bool http10 = requestLine[2] == "HTTP/1.0";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return refused(head, 400, QStringLiteral("malformed header line"));
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    const QByteArray connection = request.header("connection").toLower();
    // HTTP/1.0 closes unless keep-alive is asked for; the other 1.x versions stay open unless
    // close is.
    head.keepAlive = http10 ? connection.contains("keep-alive") : !connection.contains("close");

    // Target: origin form only ("/path?query").
    if (!request.target.startsWith('/'))
        return refused(head, 400, QStringLiteral("request target must be a path"));
    const qsizetype q = request.target.indexOf('?');
    const QByteArray rawPath = q < 0 ? request.target : request.target.left(q);
    const QByteArray rawQuery = q < 0 ? QByteArray() : request.target.mid(q + 1);
    request.path = QUrl::fromPercentEncoding(rawPath);
    // Split before decoding: "/a%2Fb" gives the one segment "a/b", not two. The target "/" gives a
    // single empty segment.
    const QList<QByteArray> rawSegments = rawPath.mid(1).split('/');
    for (const QByteArray &segment : rawSegments)
        request.segments.append(QUrl::fromPercentEncoding(segment));
    if (hasDotDotSegment(request.segments) || request.path.contains(QChar(0)))
        return refused(head, 400, QStringLiteral("path must not contain \"..\" segments"));
    request.query = QUrlQuery(QString::fromLatin1(rawQuery));

    // Body length.
    if (!request.header("transfer-encoding").isEmpty())
        return refused(head, 411, QStringLiteral("chunked request bodies are not accepted; send Content-Length"));
    const QByteArray length = request.header("content-length");
    // Without the header the length stays 0. Text, or a number too large for 64 bits, fails the
    // conversion and gives 400.
    if (!length.isEmpty()) {
        bool ok = false;
        head.bodyLength = length.toLongLong(&ok);
        if (!ok || head.bodyLength < 0)
            return refused(head, 400, QStringLiteral("invalid Content-Length"));
    }
    if (head.bodyLength > maxBodyBytes)
        return refused(head, 413, QStringLiteral("request body larger than %1 bytes").arg(maxBodyBytes));
    return head;
}
