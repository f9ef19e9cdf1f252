/*
 * Reads typed addresses and program links, names what they point to, and shapes loose files into
 * film and series records. The functions keep nothing between calls, and the time of adding is
 * passed in by the caller. Ids of films and series are made from their paths, and uniqueById later
 * tells records apart by id alone.
 */
#include "features/home/IntakeRules.h"

#include "core/utils/FilenameParser.h"
#include "core/utils/VideoFormat.h"

#include <QHash>
#include <QUrl>
#include <QUrlQuery>

namespace IntakeRules {

InputKind classify(const QString &text)
{
    // The text is not trimmed here, so an address with a leading space counts as a code.
    if (text.startsWith(QLatin1String("https://")) || text.startsWith(QLatin1String("http://")))
        return InputKind::address;
    return InputKind::code;
}

std::optional<QString> normalizedAddress(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    // A bare word such as "video" is a valid relative URL, so the host has to be checked as well.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

QString extensionOf(const QString &name)
{
    // Only the last dot counts: "a.b.MKV" gives "mkv", and "name." gives an empty text.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString directAddressName(const QString &address)
{
    const QUrl url(address);
    QString name = url.path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1);
    if (!VideoFormatParsing::toVideoFormat(extensionOf(name))) {
        const QUrlQuery query(url);
        if (query.hasQueryItem(QStringLiteral("path"))) {
            const QString piece = query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded)
                                      .section(QLatin1Char('/'), -1);
            if (!piece.isEmpty())
                name = piece;
        }
    }
    return name.isEmpty() ? QStringLiteral("video.mp4") : name;
}

std::optional<QString> deepLinkCode(const QString &link)
{
    const QUrl url(link);
    if (url.scheme().compare(QLatin1String("ciravo"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QString code = url.host();
    if (code.isEmpty())
        code = url.path(QUrl::FullyDecoded).remove(QLatin1Char('/'));
    // Trimming serves this test only; the code is returned with its spaces.
    if (code.trimmed().isEmpty())
        return std::nullopt;
    return code;
}

QString postTitle(const PostMeta &meta)
{
    if (meta.title && !meta.title->isEmpty())
        return *meta.title;
    // Skipping empty parts lets "/posts/x/" give "x"; a path of slashes alone gives an empty
    // title.
    const QStringList pieces = meta.linkPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last();
}

ResolverResult annotateWithCode(const ResolverResult &result, const std::optional<QString> &sourceCode)
{
    if (!sourceCode)
        return result;
    // Starts from an empty result, and only files and groups are carried over.
    ResolverResult annotated;
    for (const MediaFile &f : result.files)
        annotated.files.append(f.copyWith({.sourceCode = sourceCode}));
    for (const MediaGroup &g : result.groups)
        annotated.groups.append(g.copyWith({.sourceCode = sourceCode}));
    return annotated;
}

MediaFile fileRecord(const QString &name, const QString &path, qint64 size, FileFormat format,
                     const QDateTime &addedAt)
{
    MediaFile file;
    file.id = MediaGroup::idFromPath(path);
    file.name = name;
    file.path = path;
    file.size = size;
    file.format = format;
    file.category = FileCategory::movie;
    file.addedAt = addedAt;
    return file;
}

SortedFiles sortIntoFilmsAndSeries(const QList<MediaFile> &files, const QString &pathPrefix, const QDateTime &addedAt)
{
    SortedFiles sorted;
    QList<QList<MediaFile>> buckets;
    // Maps a show to its index in `buckets`. The hash has no order of its own, so the list keeps
    // the order of first appearance, and an index stays valid while the list grows.
    QHash<QString, qsizetype> bucketOfShow;
    for (const MediaFile &f : files) {
        if (!FilenameParser::parse(f.name).episode) {
            sorted.films.append(f);
            continue;
        }
        const QString show = FilenameParser::showName(f.name).toLower();
        const auto found = bucketOfShow.constFind(show);
        if (found == bucketOfShow.constEnd()) {
            bucketOfShow.insert(show, buckets.size());
            buckets.append({f});
        } else {
            buckets[*found].append(f);
        }
    }
    for (const QList<MediaFile> &bucket : buckets) {
        // The lower-cased name was only the key. Files of "Dark" and then "dark" form one series
        // called "Dark", after the first file.
        const QString show = FilenameParser::showName(bucket.first().name);
        MediaGroup g;
        g.name = show.isEmpty() ? bucket.first().name : show;
        g.folderPath = pathPrefix + g.name;
        g.id = MediaGroup::idFromPath(g.folderPath);
        g.serverKey = QString();
        g.isMovie = false;
        g.addedAt = addedAt;
        g.episodeCount = int(bucket.size());
        g.preloadedEpisodes = bucket;
        sorted.series.append(g);
    }
    return sorted;
}

QList<MediaFile> uniqueById(const QList<MediaFile> &files)
{
    QList<MediaFile> unique;
    QHash<QString, qsizetype> positionOf;
    for (const MediaFile &f : files) {
        const auto found = positionOf.constFind(f.id);
        if (found == positionOf.constEnd()) {
            positionOf.insert(f.id, unique.size());
            unique.append(f);
        } else {
            // The later record replaces the earlier one in place: ids a, b, a give two records,
            // the second a followed by b.
            unique[*found] = f;
        }
    }
    return unique;
}

} // namespace IntakeRules
