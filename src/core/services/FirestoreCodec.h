#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

class JsonWriter;

// Typed values of the document database's REST interface, in both directions:
//   null → {"nullValue": null}        boolean → {"booleanValue": b}
//   integer → {"integerValue": "42"}  other number → {"doubleValue": x}
//   string → {"stringValue": s}       list → {"arrayValue": {"values": [...]}}
//   object → {"mapValue": {"fields": {...}}}
// Decoding also reads {"timestampValue": t} as the text t; an integer text that does not parse and
// a typed value of no known kind decode to null.
namespace FirestoreCodec {

// From parsed JSON. A parsed value does not remember whether its text was 8 or 8.0: every whole
// number counts as an integer here.
QJsonValue toFirestoreValue(const QJsonValue &value);
QJsonObject toFirestoreFields(const QJsonObject &map);
QJsonValue fromFirestoreValue(const QJsonValue &value);
QJsonObject fromFirestoreFields(const QJsonObject &fields);

// From JSON text (a record's JSON form), written straight as text: numbers are integers or reals the
// way the text wrote them (42 an integer, 8.0 a real). Writes the typed value of the one JSON value
// in `json`; false (and `out` unfinished) when the text is not well-formed JSON.
bool writeTypedValue(JsonWriter &out, QStringView json);

} // namespace FirestoreCodec
