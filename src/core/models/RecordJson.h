#pragma once

#include "core/models/JsonFieldReader.h"
#include "core/models/ReadResult.h"
#include "core/utils/JsonText.h"
#include "core/utils/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

// Shared plumbing of the records' JSON text forms.
namespace RecordJson {

// Parses UTF-8 JSON text with QJsonDocument and hands the top-level value to a record's fromJson.
template <typename Record>
ReadResult<Record> fromUtf8TextViaDocument(const QByteArray &text, const char *recordName)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        return ReadResult<Record>::failure(QStringLiteral("%1: not JSON text (%2 at offset %3)")
                                               .arg(QLatin1String(recordName), error.errorString())
                                               .arg(error.offset));
    }
    if (!document.isObject())
        return ReadResult<Record>::failure(QStringLiteral("%1: expected an object").arg(QLatin1String(recordName)));
    return Record::fromJson(document.object());
}

// The same answers, faster: a record that can read a JsonTextValue reads the text straight, without
// building QJsonValues, whenever JsonTextDocument takes the text on; QJsonDocument reads the rest
// and words every syntax error.
template <typename Record>
ReadResult<Record> fromUtf8Text(const QByteArray &text, const char *recordName)
{
    if constexpr (requires(const JsonTextValue &value) { Record::fromJson(value); }) {
        const JsonTextDocument document(text);
        if (document.isObject())
            return Record::fromJson(document.root());
    }
    return fromUtf8TextViaDocument<Record>(text, recordName);
}

template <typename Record>
ReadResult<Record> fromText(const QString &text, const char *recordName)
{
    return fromUtf8Text<Record>(text.toUtf8(), recordName);
}

// A record's ordered JSON text, from its writeJson.
template <typename Record>
QString toText(const Record &record)
{
    JsonWriter writer;
    record.writeJson(writer);
    return writer.text();
}

// A record's JSON object, read back from its ordered text so that both forms come from one writer.
template <typename Record>
QJsonObject toObject(const Record &record)
{
    return QJsonDocument::fromJson(toText(record).toUtf8()).object();
}

} // namespace RecordJson
