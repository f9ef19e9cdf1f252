/*
 * Saves playback progress as JSON and restores it; each key but `author` is required, and one
 * unreadable field fails the whole read.
 */
#include "core/models/ReadingProgress.h"

#include "core/models/JsonFieldReader.h"
#include "core/models/RecordJson.h"
#include "core/utils/JsonWriter.h"

void ReadingProgress::writeJson(JsonWriter &w) const
{
    w.beginObject();
    w.field(u"current", current);
    w.field(u"total", total);
    // An absent author leaves the key out, which optionalString reads back as absent.
    if (author)
        w.field(u"author", *author);
    w.field(u"label", label);
    w.field(u"isTimeBased", isTimeBased);
    w.endObject();
}

QString ReadingProgress::toJsonString() const
{
    return RecordJson::toText(*this);
}

QJsonObject ReadingProgress::toJson() const
{
    return RecordJson::toObject(*this);
}

ReadResult<ReadingProgress> ReadingProgress::fromJson(const QJsonValue &json)
{
    JsonFieldReader r = JsonFieldReader::forValue(json, QStringLiteral("ReadingProgress"));
    ReadingProgress p;
    // The two numbers are not compared with each other here, so code that divides by `total` must
    // handle 0 itself.
    p.current = r.requiredInteger(QLatin1String("current"));
    p.total = r.requiredInteger(QLatin1String("total"));
    p.author = r.optionalString(QLatin1String("author"));
    p.label = r.requiredString(QLatin1String("label"));
    p.isTimeBased = r.requiredBool(QLatin1String("isTimeBased"));
    if (!r.ok())
        return ReadResult<ReadingProgress>::failure(r.error());
    return p;
}

// This record has no fromJson for JsonTextValue, so RecordJson parses the text with QJsonDocument.
ReadResult<ReadingProgress> ReadingProgress::fromJsonString(const QString &text)
{
    return RecordJson::fromText<ReadingProgress>(text, "ReadingProgress");
}
