/*
 * Answers requests for files on disk, checks client paths against a root folder, and issues and
 * opens signed download tickets. Serving only describes the answer, as a file path with an offset
 * and a length, and reads no content itself. A ticket carries its own path and expiry under a
 * signature, so nothing is stored for it, and it opens only with the key that signed it.
 */
#include "core/FileServing.h"

#include "core/ByteRange.h"
#include "core/Crypto.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMimeDatabase>
#include <QUrl>

namespace {

QByteArray contentTypeOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mkv"))
        return "video/x-matroska";
    if (suffix == QLatin1String("mp4") || suffix == QLatin1String("m4v"))
        return "video/mp4";
    if (suffix == QLatin1String("webm"))
        return "video/webm";
    static const QMimeDatabase mimes;
    // Goes by the file name alone, without reading the content.
    const QMimeType type = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QByteArray("application/octet-stream") : type.name().toLatin1();
}

QByteArray httpDate(const QDateTime &time)
{
    // The C locale keeps day and month names in English, as HTTP dates need, and the time must be
    // UTC because "GMT" is literal text.
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

} // namespace

HttpResponse serveFile(const HttpRequest &request, const QString &absolutePath)
{
    const QFileInfo info(absolutePath);
    // A folder gets the same 404 as a missing file.
    if (!info.isFile() || !info.isReadable())
        return HttpResponse::error(404, QStringLiteral("file not found"));
    const qint64 size = info.size();

    HttpResponse r;
    r.filePath = absolutePath;
    r.setHeader("Content-Type", contentTypeOf(absolutePath));
    r.setHeader("Accept-Ranges", "bytes");
    r.setHeader("Last-Modified", httpDate(info.lastModified()));
    // Size and modification time in hexadecimal, so a change in either gives a new tag; a file of
    // 255 bytes has a tag beginning with "ff-".
    r.setHeader("ETag", '"' + QByteArray::number(size, 16) + '-'
                            + QByteArray::number(info.lastModified().toSecsSinceEpoch(), 16) + '"');
    r.fileOffset = 0;
    r.fileLength = size;

    const ByteRange range = ByteRange::of(request.header("range"), size);
    if (range.kind == ByteRange::Kind::Whole)
        return r;
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        // A fresh response, so the file path and headers set above do not go out with the error.
        // An empty file ends up here for "bytes=0-", as it has no first byte.
        HttpResponse unsatisfiable = HttpResponse::error(416, QStringLiteral("range not satisfiable"));
        unsatisfiable.setHeader("Content-Range", "bytes */" + QByteArray::number(size));
        return unsatisfiable;
    }
    const qint64 start = range.first, end = range.last;
    r.status = 206;
    r.fileOffset = start;
    // Both ends are inclusive, hence the 1. For 1000 bytes, "bytes=-200" gives 800 to 999, a
    // length of 200 and "bytes 800-999/1000".
    r.fileLength = end - start + 1;
    r.setHeader("Content-Range", "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/'
                                     + QByteArray::number(size));
    return r;
}

bool resolveInside(const QString &root, const QString &relativePath, QString *absolutePath)
{
    if (relativePath.contains(QChar(0)))
        return false;
    // Empty parts are dropped, so "/A//B.mkv" becomes "A/B.mkv" and a leading slash cannot make
    // the path absolute.
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // Compares whole segments, so a name such as "a..b" is still accepted.
        if (part == QLatin1String(".."))
            return false;
    }
    const QString rootCanonical = QFileInfo(root).canonicalFilePath();
    // The canonical path is empty when the root does not exist.
    if (rootCanonical.isEmpty())
        return false;
    const QString joined = QDir::cleanPath(rootCanonical + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    const QFileInfo info(joined);
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        // The added slash matters: without it "/media2" would pass as lying inside "/media".
        if (canonical != rootCanonical && !canonical.startsWith(rootCanonical + QLatin1Char('/')))
            return false;
    }
    *absolutePath = joined;
    return true;
}

QString DownloadTickets::link(const QString &origin, const QString &mediaRelativePath, qint64 lifetimeSeconds) const
{
    const QJsonObject payload{{QStringLiteral("p"), mediaRelativePath},
                              {QStringLiteral("e"), QDateTime::currentSecsSinceEpoch() + lifetimeSeconds}};
    const QByteArray body = Crypto::base64UrlEncode(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    // The signature covers the encoded text, not the JSON, so open can check it without rebuilding
    // the payload. Base64url has no ".", which leaves the dot free as the separator.
    const QByteArray ticket = body + '.' + Crypto::base64UrlEncode(Crypto::hmacSha256(m_key, body));
    const QString name = mediaRelativePath.section(QLatin1Char('/'), -1);
    return origin + QStringLiteral("/files/") + QString::fromLatin1(ticket) + QLatin1Char('/')
           + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

DownloadTickets::Check DownloadTickets::open(const QString &ticket, QString *mediaRelativePath) const
{
    const QList<QByteArray> parts = ticket.toLatin1().split('.');
    if (parts.size() != 2)
        return Check::Invalid;
    QByteArray signature, payloadBytes;
    if (!Crypto::base64UrlDecode(parts[1], &signature) || !Crypto::base64UrlDecode(parts[0], &payloadBytes))
        return Check::Invalid;
    // Checked before the payload is parsed, so a forged ticket is Invalid even when its expiry has
    // passed.
    if (!Crypto::constantTimeEquals(signature, Crypto::hmacSha256(m_key, parts[0])))
        return Check::Invalid;
    const QJsonObject payload = QJsonDocument::fromJson(payloadBytes).object();
    // The expiry second itself still counts as valid.
    if (qint64(payload.value(QStringLiteral("e")).toDouble()) < QDateTime::currentSecsSinceEpoch())
        return Check::Expired;
    *mediaRelativePath = payload.value(QStringLiteral("p")).toString();
    return Check::Valid;
}
