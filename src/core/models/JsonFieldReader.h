#pragma once

#include "core/models/KeptFields.h"
#include "core/models/MediaEnums.h"
#include "core/utils/LocalDateTime.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <utility>

class JsonTextArray;
class JsonTextObject;
class JsonTextValue;

// Reads typed fields of one JSON object for a record's fromJson. The first problem is remembered
// and later reads return defaults, so a reader can read every field and then check ok() once before
// building the record: a record is built only from a fully valid object.
//
// The object is a QJsonObject, or a JsonTextObject read straight from text: a record's field rules
// are written once, against whichever reader it is given, and answer the same for both.
template <typename Object>
class BasicJsonFieldReader {
public:
    using Value = decltype(std::declval<const Object &>().value(QLatin1String()));

    BasicJsonFieldReader(const Object &object, QString recordName);

    // Wraps a value that must be an object; a value of any other type makes the reader fail.
    static BasicJsonFieldReader forValue(const Value &value, QString recordName);

    QString requiredString(QLatin1String key);
    qint64 requiredInteger(QLatin1String key);
    bool requiredBool(QLatin1String key);
    StoredDateTime requiredDateTime(QLatin1String key);

    // Absent or null gives none; any other type than the expected one makes the reader fail.
    std::optional<QString> optionalString(QLatin1String key);
    std::optional<qint64> optionalInteger(QLatin1String key);
    std::optional<int> optionalInt(QLatin1String key); // also fails outside the int range
    std::optional<double> optionalNumber(QLatin1String key);
    std::optional<bool> optionalBool(QLatin1String key);

    // The enumeration value named by the string at `key`; absent, `fallback`. Any other value reads
    // as `fallback` too and is kept as it came, to be written back in its place.
    template <typename E>
    E enumValue(QLatin1String key, E fallback, KeptFields &kept) const;
    // Keeps the value at `key` as it came, when there is one (null included).
    void keepValue(QLatin1String key, KeptFields &kept) const;
    // Keeps every member whose key is none of `fieldKeys` (the record's own fields) as it came.
    void keepOtherMembers(std::initializer_list<QLatin1String> fieldKeys, KeptFields &kept) const;

    Value raw(QLatin1String key) const { return m_object.value(key); }
    const Object &object() const { return m_object; }

    void fail(const QString &problem);
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    Object m_object;
    QString m_recordName;
    QString m_error;
};

using JsonFieldReader = BasicJsonFieldReader<QJsonObject>;
using JsonTextFieldReader = BasicJsonFieldReader<JsonTextObject>;

namespace JsonValues {
// A JSON number that is a whole number representable as a 64-bit integer.
std::optional<qint64> asInteger(const QJsonValue &value);
// The text form of any JSON value: a string as itself, numbers in decimal (integers without a
// fraction), true/false, "null", objects and arrays as compact JSON text.
QString textForm(const QJsonValue &value);
// The text form of every element of a list.
QStringList textForms(const QJsonArray &list);
// The kind of a value for messages: "object", "array", "string", "number", "boolean", "null", or
// "text that is not JSON" for an undefined value (a body that did not parse).
QString kindName(const QJsonValue &value);
// Compact JSON text of a value of any type, for messages.
QString compactText(const QJsonValue &value);

// The same for values read straight from text.
std::optional<qint64> asInteger(const JsonTextValue &value);
QString textForm(const JsonTextValue &value);
QStringList textForms(const JsonTextArray &list);
QString compactText(const JsonTextValue &value);
}

template <typename Object>
template <typename E>
E BasicJsonFieldReader<Object>::enumValue(QLatin1String key, E fallback, KeptFields &kept) const
{
    const Value v = m_object.value(key);
    if (v.isUndefined())
        return fallback;
    if (v.isString()) {
        if (const std::optional<E> known = enumFromValueName<E>(v.toString()))
            return *known;
    }
    kept.keepValue(key, JsonValues::compactText(v));
    return fallback;
}
