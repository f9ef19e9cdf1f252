/*
 * Does for a film or series what MediaFile does for one file: ordered JSON out and in, changed
 * copies and source lookup, plus the path hash used as id. One template reads both QJsonValue and
 * text, and nested episodes go through MediaFile's own reader and writer, so a single bad episode
 * fails the whole group. A genre that is not a list travels through `kept`: reading stores it
 * there, writing puts it back under its key while the list is empty, and copyWith forgets it once
 * a genre list is given.
 */
#include "core/models/MediaGroup.h"

#include "core/models/JsonFieldReader.h"
#include "core/models/RecordJson.h"
#include "core/utils/JsonText.h"
#include "core/utils/JsonWriter.h"
#include "core/utils/LocalDateTime.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <cmath>

MediaGroup MediaGroup::copyWith(const Changes &c) const
{
    MediaGroup copy = *this;
    if (c.name)
        copy.name = *c.name;
    if (c.coverPath)
        copy.coverPath = c.coverPath;
    if (c.backdropPath)
        copy.backdropPath = c.backdropPath;
    if (c.description)
        copy.description = c.description;
    // Giving a genre, even an empty list, also forgets the kept value; otherwise an emptied list
    // would make writeJson bring the old value back.
    if (c.genre) {
        copy.genre = *c.genre;
        copy.kept.forgetValue(QStringLiteral("genre"));
    }
    // Nothing to forget here: a stored artist that is not a list fails the read, so it does not
    // reach `kept`.
    if (c.artist)
        copy.artist = *c.artist;
    if (c.episodeCount)
        copy.episodeCount = c.episodeCount;
    if (c.preloadedEpisodes)
        copy.preloadedEpisodes = c.preloadedEpisodes;
    if (c.sourceCode)
        copy.sourceCode = c.sourceCode;
    if (c.year)
        copy.year = c.year;
    if (c.rating)
        copy.rating = c.rating;
    return copy;
}

namespace {
// An empty list would come out as []; the callers test for that first, so that the key is left out
// instead.
void writeStringList(JsonWriter &w, QStringView key, const QStringList &list)
{
    w.key(key).beginArray();
    for (const QString &s : list)
        w.value(s);
    w.endArray();
}
} // namespace

void MediaGroup::writeJson(JsonWriter &w) const
{
    w.beginObject();
    w.field(u"id", id);
    w.field(u"name", name);
    w.field(u"folderPath", folderPath);
    w.field(u"serverKey", serverKey);
    if (coverPath)
        w.field(u"coverPath", *coverPath);
    if (backdropPath)
        w.field(u"backdropPath", *backdropPath);
    if (description)
        w.field(u"description", *description);
    // With an empty list and nothing kept, the key is left out. A kept value is JSON text already,
    // so it goes out through encodedValue: a stored genre of "Drama", which is no list, is written
    // back as that same string.
    if (!genre.isEmpty())
        writeStringList(w, u"genre", genre);
    else if (const std::optional<QString> keptGenre = kept.value(QStringLiteral("genre")))
        w.key(u"genre").encodedValue(*keptGenre);
    if (info)
        w.field(u"info", *info);
    if (!artist.isEmpty())
        writeStringList(w, u"artist", artist);
    if (publisher)
        w.field(u"publisher", *publisher);
    // Written only when true; reading takes an absent isMovie as false, so both values survive.
    if (isMovie)
        w.field(u"isMovie", true);
    w.field(u"addedAt", LocalDateTime::toText(addedAt));
    if (episodeCount)
        w.field(u"episodeCount", *episodeCount);
    // An empty list is written as [] and reads back as an empty list, while an absent one has no
    // key; displayEpisodeCount tells the two apart.
    if (preloadedEpisodes) {
        w.key(u"preloadedEpisodes").beginArray();
        for (const MediaFile &file : *preloadedEpisodes)
            file.writeJson(w);
        w.endArray();
    }
    if (sourceCode)
        w.field(u"sourceCode", *sourceCode);
    if (year)
        w.field(u"year", *year);
    if (rating && std::isfinite(*rating)) // JSON has no NaN or infinity: such a rating is left out
        w.field(u"rating", *rating);
    if (totalEpisodes)
        w.field(u"totalEpisodes", *totalEpisodes);
    kept.writeMembers(w);
    w.endObject();
}

QString MediaGroup::toJsonString() const
{
    return RecordJson::toText(*this);
}

// QJsonObject sorts its keys, so the field order of writeJson is lost here; use toJsonString where
// the order matters.
QJsonObject MediaGroup::toJson() const
{
    return RecordJson::toObject(*this);
}

namespace {

// The fields and their rules, for a QJsonValue and for a value read straight from text alike.
template <typename Reader>
ReadResult<MediaGroup> readMediaGroup(const typename Reader::Value &json)
{
    Reader r = Reader::forValue(json, QStringLiteral("MediaGroup"));
    MediaGroup g;
    g.id = r.requiredString(QLatin1String("id"));
    g.name = r.requiredString(QLatin1String("name"));
    g.folderPath = r.requiredString(QLatin1String("folderPath"));
    g.serverKey = r.requiredString(QLatin1String("serverKey"));
    g.coverPath = r.optionalString(QLatin1String("coverPath"));
    g.backdropPath = r.optionalString(QLatin1String("backdropPath"));
    g.description = r.optionalString(QLatin1String("description"));

    // A genre that is not a list is shown as none and kept; an artist value must be a list when it
    // is given.
    const auto genre = r.raw(QLatin1String("genre"));
    if (genre.isArray())
        g.genre = JsonValues::textForms(genre.toArray());
    else
        r.keepValue(QLatin1String("genre"), g.kept);
    g.info = r.optionalString(QLatin1String("info"));
    const auto artist = r.raw(QLatin1String("artist"));
    if (artist.isArray())
        g.artist = JsonValues::textForms(artist.toArray());
    else if (!artist.isUndefined() && !artist.isNull())
        r.fail(QStringLiteral("\"artist\" must be a list or null"));
    g.publisher = r.optionalString(QLatin1String("publisher"));
    g.isMovie = r.optionalBool(QLatin1String("isMovie")).value_or(false);
    g.addedAt = r.requiredDateTime(QLatin1String("addedAt"));
    g.episodeCount = r.optionalInt(QLatin1String("episodeCount"));

    const auto episodes = r.raw(QLatin1String("preloadedEpisodes"));
    if (episodes.isArray()) {
        QList<MediaFile> files;
        const auto list = episodes.toArray();
        files.reserve(list.size());
        for (const auto &element : list) {
            // The element's type picks the MediaFile overload, so this one loop serves both
            // readers.
            auto file = MediaFile::fromJson(element);
            if (!file) {
                // The first bad episode ends the loop, and its message is put after the key name
                // so that the error shows both levels.
                r.fail(QStringLiteral("\"preloadedEpisodes\": ") + file.error());
                break;
            }
            // value() on an rvalue moves the record out, so `file` must not be used after this.
            files.append(std::move(file).value());
        }
        // After a failed episode this is a partial list, but it does not get out: r.fail makes the
        // ok() test below return a failure in place of `g`.
        g.preloadedEpisodes = std::move(files);
    } else if (!episodes.isUndefined() && !episodes.isNull()) {
        r.fail(QStringLiteral("\"preloadedEpisodes\" must be a list or null"));
    }
    g.sourceCode = r.optionalString(QLatin1String("sourceCode"));
    g.year = r.optionalInt(QLatin1String("year"));
    g.rating = r.optionalNumber(QLatin1String("rating"));
    g.totalEpisodes = r.optionalInt(QLatin1String("totalEpisodes"));
    r.keepOtherMembers({QLatin1String("id"), QLatin1String("name"), QLatin1String("folderPath"),
                        QLatin1String("serverKey"), QLatin1String("coverPath"), QLatin1String("backdropPath"),
                        QLatin1String("description"), QLatin1String("genre"), QLatin1String("info"),
                        QLatin1String("artist"), QLatin1String("publisher"), QLatin1String("isMovie"),
                        QLatin1String("addedAt"), QLatin1String("episodeCount"), QLatin1String("preloadedEpisodes"),
                        QLatin1String("sourceCode"), QLatin1String("year"), QLatin1String("rating"),
                        QLatin1String("totalEpisodes")},
                       g.kept);
    if (!r.ok())
        return ReadResult<MediaGroup>::failure(r.error());
    return g;
}

} // namespace

ReadResult<MediaGroup> MediaGroup::fromJson(const QJsonValue &json)
{
    return readMediaGroup<JsonFieldReader>(json);
}

ReadResult<MediaGroup> MediaGroup::fromJson(const JsonTextValue &json)
{
    return readMediaGroup<JsonTextFieldReader>(json);
}

ReadResult<MediaGroup> MediaGroup::fromJsonString(const QString &text)
{
    return RecordJson::fromText<MediaGroup>(text, "MediaGroup");
}

ReadResult<MediaGroup> MediaGroup::fromJsonUtf8(const QByteArray &text)
{
    return RecordJson::fromUtf8Text<MediaGroup>(text, "MediaGroup");
}

// The held list wins even when it disagrees with episodeCount: an empty list beside a count of 12
// gives 0.
int MediaGroup::displayEpisodeCount() const
{
    if (preloadedEpisodes)
        return int(preloadedEpisodes->size());
    return episodeCount.value_or(0);
}

// The folder path stands in for the file path, and serverKey can be passed directly because ""
// already means no file server.
std::optional<SourceHost> MediaGroup::sourceHost(const SourceAddresses &addresses) const
{
    return sourceHostFor(folderPath, serverKey, addresses);
}

// The path is hashed exactly as given, so "/a/b" and "/a/b/" have different ids; spell a path the
// same way wherever its id is computed.
QString MediaGroup::idFromPath(const QString &path)
{
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}
