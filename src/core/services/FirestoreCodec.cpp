#include "core/services/FirestoreCodec.h"

#include "core/utils/JsonWriter.h"

#include <QJsonArray>
#include <QVariant>

namespace FirestoreCodec {

namespace {

bool isInteger(const QJsonValue &value)
{
    return value.toVariant().typeId() == QMetaType::LongLong;
}

const QString kNull = QStringLiteral("nullValue");
const QString kBoolean = QStringLiteral("booleanValue");
const QString kInteger = QStringLiteral("integerValue");
const QString kDouble = QStringLiteral("doubleValue");
const QString kString = QStringLiteral("stringValue");
const QString kTimestamp = QStringLiteral("timestampValue");
const QString kArray = QStringLiteral("arrayValue");
const QString kMap = QStringLiteral("mapValue");
const QString kValues = QStringLiteral("values");
const QString kFields = QStringLiteral("fields");

} // namespace

QJsonValue toFirestoreValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QJsonObject{{kNull, QJsonValue::Null}};
    case QJsonValue::Bool:
        return QJsonObject{{kBoolean, value.toBool()}};
    case QJsonValue::Double:
        if (isInteger(value))
            return QJsonObject{{kInteger, QString::number(value.toInteger())}};
        return QJsonObject{{kDouble, value.toDouble()}};
    case QJsonValue::String:
        return QJsonObject{{kString, value.toString()}};
    case QJsonValue::Array: {
        QJsonArray values;
        for (const QJsonValue &element : value.toArray())
            values.append(toFirestoreValue(element));
        return QJsonObject{{kArray, QJsonObject{{kValues, values}}}};
    }
    case QJsonValue::Object:
        return QJsonObject{{kMap, QJsonObject{{kFields, toFirestoreFields(value.toObject())}}}};
    }
    return QJsonObject{{kNull, QJsonValue::Null}};
}

QJsonObject toFirestoreFields(const QJsonObject &map)
{
    QJsonObject fields;
    for (auto it = map.begin(); it != map.end(); ++it)
        fields.insert(it.key(), toFirestoreValue(it.value()));
    return fields;
}

QJsonValue fromFirestoreValue(const QJsonValue &value)
{
    if (!value.isObject())
        return value;
    const QJsonObject typed = value.toObject();
    if (typed.contains(kNull))
        return QJsonValue::Null;
    if (typed.contains(kBoolean))
        return typed.value(kBoolean);
    if (typed.contains(kInteger)) {
        // The value's text form as a whole number: "42" and 42 read, "x" and 42.5 do not.
        const QJsonValue raw = typed.value(kInteger);
        const QString text = raw.isString() ? raw.toString()
            : isInteger(raw)                ? QString::number(raw.toInteger())
                                            : QString();
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return ok ? QJsonValue(n) : QJsonValue(QJsonValue::Null);
    }
    if (typed.contains(kDouble)) {
        const QJsonValue raw = typed.value(kDouble);
        return raw.isDouble() ? QJsonValue(raw.toDouble()) : raw;
    }
    if (typed.contains(kString))
        return typed.value(kString);
    if (typed.contains(kTimestamp))
        return typed.value(kTimestamp);
    if (typed.contains(kArray)) {
        QJsonArray decoded;
        for (const QJsonValue &element : typed.value(kArray).toObject().value(kValues).toArray())
            decoded.append(fromFirestoreValue(element));
        return decoded;
    }
    if (typed.contains(kMap))
        return fromFirestoreFields(typed.value(kMap).toObject().value(kFields).toObject());
    return QJsonValue::Null;
}

QJsonObject fromFirestoreFields(const QJsonObject &fields)
{
    QJsonObject decoded;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        decoded.insert(it.key(), fromFirestoreValue(it.value()));
    return decoded;
}

void writeValue(JsonWriter &w, const QJsonValue &value)
{
    w.beginObject();
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        w.key(kNull).nullValue();
        break;
    case QJsonValue::Bool:
        w.key(kBoolean).value(value.toBool());
        break;
    case QJsonValue::Double:
        if (isInteger(value))
            w.key(kInteger).value(QString::number(value.toInteger()));
        else
            w.key(kDouble).value(value.toDouble());
        break;
    case QJsonValue::String:
        w.key(kString).value(value.toString());
        break;
    case QJsonValue::Array:
        w.key(kArray).beginObject().key(kValues).beginArray();
        for (const QJsonValue &element : value.toArray())
            writeValue(w, element);
        w.endArray().endObject();
        break;
    case QJsonValue::Object:
        w.key(kMap).beginObject().key(kFields);
        writeFields(w, value.toObject());
        w.endObject();
        break;
    }
    w.endObject();
}

void writeFields(JsonWriter &w, const QJsonObject &map)
{
    w.beginObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        w.key(it.key());
        writeValue(w, it.value());
    }
    w.endObject();
}

} // namespace FirestoreCodec
