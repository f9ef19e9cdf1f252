#pragma once

#include <QJsonObject>
#include <QJsonValue>

class JsonWriter;

// Typed values of the document database's REST interface, in both directions:
//   null → {"nullValue": null}        boolean → {"booleanValue": b}
//   integer → {"integerValue": "42"}  other number → {"doubleValue": x}
//   string → {"stringValue": s}       list → {"arrayValue": {"values": [...]}}
//   object → {"mapValue": {"fields": {...}}}
// Decoding also reads {"timestampValue": t} as the text t; an integer text that does not parse and
// a typed value of no known kind decode to null. Integers and reals are told apart the way the JSON
// text wrote them (42 is an integer, 42.0 a real).
namespace FirestoreCodec {

QJsonValue toFirestoreValue(const QJsonValue &value);
QJsonObject toFirestoreFields(const QJsonObject &map);
QJsonValue fromFirestoreValue(const QJsonValue &value);
QJsonObject fromFirestoreFields(const QJsonObject &fields);

// The same encoding written straight as text (for large bodies): the typed value of `value`, and
// the "fields" object of a map.
void writeValue(JsonWriter &writer, const QJsonValue &value);
void writeFields(JsonWriter &writer, const QJsonObject &map);

} // namespace FirestoreCodec
