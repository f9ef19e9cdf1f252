/*
 * Saves a submitted input as JSON and restores it, failing as a whole when `input`, `isUrl` or
 * `addedAt` cannot be read.
 */
#include "core/models/RecentEntry.h"

#include "core/models/JsonFieldReader.h"
#include "core/models/RecordJson.h"
#include "core/utils/JsonWriter.h"
#include "core/utils/LocalDateTime.h"

void RecentEntry::writeJson(JsonWriter &w) const
{
    w.beginObject();
    w.field(u"input", input);
    if (title)
        w.field(u"title", *title);
    w.field(u"isUrl", isUrl);
    // requiredDateTime reads this text back in fromJson, so the two must agree on its form.
    w.field(u"addedAt", LocalDateTime::toText(addedAt));
    w.endObject();
}

QString RecentEntry::toJsonString() const
{
    return RecordJson::toText(*this);
}

QJsonObject RecentEntry::toJson() const
{
    return RecordJson::toObject(*this);
}

ReadResult<RecentEntry> RecentEntry::fromJson(const QJsonValue &json)
{
    JsonFieldReader r = JsonFieldReader::forValue(json, QStringLiteral("RecentEntry"));
    RecentEntry e;
    e.input = r.requiredString(QLatin1String("input"));
    e.title = r.optionalString(QLatin1String("title"));
    // Taken as stored and not worked out from `input`, so whoever creates an entry must set the
    // two to match.
    e.isUrl = r.requiredBool(QLatin1String("isUrl"));
    e.addedAt = r.requiredDateTime(QLatin1String("addedAt"));
    if (!r.ok())
        return ReadResult<RecentEntry>::failure(r.error());
    return e;
}

ReadResult<RecentEntry> RecentEntry::fromJsonString(const QString &text)
{
    return RecordJson::fromText<RecentEntry>(text, "RecentEntry");
}
