/*
 * Reads the details of a catalogue post from either of two JSON shapes and tidies its folder path.
 * fromJson tries the flat shape first, then the nested document shape, from which it takes the
 * server and link path alone. Once a value counts as flat, a field error is final and the document
 * shape is not tried.
 */
#include "core/models/PostMeta.h"

#include "core/models/JsonFieldReader.h"
#include "core/models/RecordJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool present(const QJsonValue &v)
{
    return !v.isUndefined() && !v.isNull();
}

ReadResult<PostMeta> unparseable(const QJsonValue &json)
{
    return ReadResult<PostMeta>::failure(QStringLiteral("Cannot parse PostMeta from: ") + JsonValues::compactText(json));
}

ReadResult<PostMeta> fromFlat(const QJsonObject &object)
{
    JsonFieldReader r(object, QStringLiteral("PostMeta"));
    PostMeta meta;
    // fromJson has already ruled out a missing or null server. Other JSON types are accepted
    // through their text form, whereas link_path goes through requiredString.
    meta.server = JsonValues::textForm(object.value(QLatin1String("server")));
    meta.linkPath = PostMeta::normalizePath(r.requiredString(QLatin1String("link_path")));
    meta.title = r.optionalString(QLatin1String("title"));
    meta.cover = r.optionalString(QLatin1String("cover"));
    meta.backdrop = r.optionalString(QLatin1String("backdrop"));
    meta.description = r.optionalString(QLatin1String("description"));
    meta.genre = PostMeta::stringList(object.value(QLatin1String("genre")));
    meta.info = r.optionalString(QLatin1String("info"));
    meta.artist = PostMeta::stringList(object.value(QLatin1String("artist")));
    meta.publisher = r.optionalString(QLatin1String("publisher"));
    meta.year = r.optionalInt(QLatin1String("year"));
    meta.rating = r.optionalNumber(QLatin1String("rating"));
    meta.totalEpisodes = r.optionalInt(QLatin1String("totalEpisodes"));
    r.optionalString(QLatin1String("sourceService")); // checked, not kept
    if (!r.ok())
        return ReadResult<PostMeta>::failure(r.error());
    return meta;
}

std::optional<QString> documentString(const QJsonObject &fields, QLatin1String key)
{
    // A missing level needs no test of its own: an absent key gives undefined, toObject() turns
    // that into an empty object, and the result is nullopt.
    const QJsonValue value = fields.value(key).toObject().value(QLatin1String("stringValue"));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

ReadResult<PostMeta> PostMeta::fromJson(const QJsonValue &json)
{
    const QJsonObject object = json.toObject();
    // A null server or link_path counts as missing, so such an object goes on to the document
    // shape.
    if (json.isObject() && present(object.value(QLatin1String("server")))
        && present(object.value(QLatin1String("link_path"))))
        return fromFlat(object);

    const QJsonObject fields = object.value(QLatin1String("fields")).toObject();
    const auto server = documentString(fields, QLatin1String("server"));
    const auto linkPath = documentString(fields, QLatin1String("link_path"));
    if (json.isObject() && server && linkPath) {
        PostMeta meta;
        meta.server = *server;
        meta.linkPath = normalizePath(*linkPath);
        return meta;
    }
    return unparseable(json);
}

ReadResult<PostMeta> PostMeta::fromJsonString(const QString &text)
{
    return RecordJson::fromText<PostMeta>(text, "PostMeta");
}

QString PostMeta::normalizePath(const QString &path)
{
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        // A slash is skipped when the output already ends in one: "//a///b/" becomes "/a/b/", and
        // the chop below makes it "/a/b". A lone "/" ends up empty.
        if (c == QLatin1Char('/') && out.endsWith(QLatin1Char('/')))
            continue;
        out += c;
    }
    if (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

QStringList PostMeta::stringList(const QJsonValue &value)
{
    if (value.isArray())
        return JsonValues::textForms(value.toArray());
    // Covers a list that was itself encoded as text: the string ["a","b"] gives a and b, while
    // plain text such as a, b does not parse and gives an empty list.
    if (value.isString() && !value.toString().isEmpty()) {
        const QJsonDocument decoded = QJsonDocument::fromJson(value.toString().toUtf8());
        if (decoded.isArray())
            return JsonValues::textForms(decoded.array());
    }
    return {};
}
