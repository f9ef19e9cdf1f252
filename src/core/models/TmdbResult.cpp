#include "core/models/TmdbResult.h"

#include "core/models/JsonFieldReader.h"
#include "core/models/RecordJson.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int kMaxCast = 10;

// The non-empty text forms of the "name" of each object element of a list, up to `limit` names.
QStringList namesOf(const QJsonValue &list, int limit)
{
    QStringList names;
    if (!list.isArray())
        return names;
    for (const QJsonValue &element : list.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonValue name = element.toObject().value(QLatin1String("name"));
        const QString text = (name.isUndefined() || name.isNull()) ? QString() : JsonValues::textForm(name);
        if (text.isEmpty())
            continue;
        names.append(text);
        if (limit > 0 && names.size() >= limit)
            break;
    }
    return names;
}

// "title", else "name", else ""; a present title or name that is not a string fails the reader.
QString titleOf(JsonFieldReader &r)
{
    if (const auto title = r.optionalString(QLatin1String("title")))
        return *title;
    return r.optionalString(QLatin1String("name")).value_or(QString());
}

std::optional<QString> yearOf(JsonFieldReader &r)
{
    auto date = r.optionalString(QLatin1String("release_date"));
    if (!date)
        date = r.optionalString(QLatin1String("first_air_date"));
    if (!date || date->size() < 4)
        return std::nullopt;
    return date->left(4);
}

// The fields a result and an alternative read alike from one details object.
template <typename Record>
void readDetails(JsonFieldReader &r, Record &record)
{
    const QJsonValue credits = r.raw(QLatin1String("credits"));
    if (credits.isObject())
        record.cast = namesOf(credits.toObject().value(QLatin1String("cast")), kMaxCast);
    record.genres = namesOf(r.raw(QLatin1String("genres")), 0);
    record.year = yearOf(r);
    record.title = titleOf(r);
    record.overview = r.optionalString(QLatin1String("overview"));
    record.voteAverage = r.optionalNumber(QLatin1String("vote_average"));
    record.posterPath = r.optionalString(QLatin1String("poster_path"));
    record.backdropPath = r.optionalString(QLatin1String("backdrop_path"));
}

std::optional<QString> imageUrl(const QString &base, QLatin1String size, const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    return base + size + *path;
}

} // namespace

ReadResult<TmdbAlternative> TmdbAlternative::fromJson(const QJsonValue &json)
{
    JsonFieldReader r = JsonFieldReader::forValue(json, QStringLiteral("TmdbAlternative"));
    TmdbAlternative alternative;
    readDetails(r, alternative);
    r.optionalInteger(QLatin1String("id")); // checked, not kept
    if (!r.ok())
        return ReadResult<TmdbAlternative>::failure(r.error());
    return alternative;
}

std::optional<QString> TmdbAlternative::posterUrl(const QString &base) const
{
    return imageUrl(base, QLatin1String("/w780"), posterPath);
}

std::optional<QString> TmdbAlternative::backdropUrl(const QString &base) const
{
    return imageUrl(base, QLatin1String("/w1280"), backdropPath);
}

std::optional<QString> TmdbAlternative::posterThumbUrl(const QString &base) const
{
    return imageUrl(base, QLatin1String("/w185"), posterPath);
}

ReadResult<TmdbResult> TmdbResult::fromJson(const QJsonValue &json)
{
    JsonFieldReader outer = JsonFieldReader::forValue(json, QStringLiteral("TmdbResult"));
    if (!outer.ok())
        return ReadResult<TmdbResult>::failure(outer.error());
    const QJsonValue result = outer.raw(QLatin1String("result"));
    JsonFieldReader r = result.isObject() ? JsonFieldReader(result.toObject(), QStringLiteral("TmdbResult"))
                                          : outer;
    TmdbResult record;
    readDetails(r, record);
    record.id = r.optionalInteger(QLatin1String("id"));
    if (!r.ok())
        return ReadResult<TmdbResult>::failure(r.error());

    const QJsonValue alternatives = outer.raw(QLatin1String("alternatives"));
    if (alternatives.isArray()) {
        for (const QJsonValue &element : alternatives.toArray()) {
            if (!element.isObject())
                continue;
            auto alternative = TmdbAlternative::fromJson(element);
            if (!alternative)
                return ReadResult<TmdbResult>::failure(alternative.error());
            record.alternatives.append(std::move(alternative).value());
        }
    }
    return record;
}

ReadResult<TmdbResult> TmdbResult::fromJsonString(const QString &text)
{
    return RecordJson::fromText<TmdbResult>(text, "TmdbResult");
}

std::optional<QString> TmdbResult::posterUrl(const QString &base) const
{
    return imageUrl(base, QLatin1String("/w780"), posterPath);
}

std::optional<QString> TmdbResult::backdropUrl(const QString &base) const
{
    return imageUrl(base, QLatin1String("/w1280"), backdropPath);
}
