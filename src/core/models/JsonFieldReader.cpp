/*
 * Turns the members of a JSON object into typed values, noting a mismatch instead of stopping at
 * it. A failed required read answers an empty, zero or false default and a failed optional read
 * answers none, which look like real answers, so results count only once ok() has been checked.
 * The reading rules are templates over the object type, and the JsonValues overloads hide which
 * kind of value is in hand. What a record does not understand goes to KeptFields as compact JSON
 * text.
 */
#include "core/models/JsonFieldReader.h"

#include "core/utils/JsonText.h"
#include "core/utils/JsonWriter.h"
#include "core/utils/LocalDateTime.h"

#include <QJsonArray>
#include <algorithm>
#include <limits>

template <typename Object>
BasicJsonFieldReader<Object>::BasicJsonFieldReader(const Object &object, QString recordName)
    : m_object(object), m_recordName(std::move(recordName))
{
}

template <typename Object>
BasicJsonFieldReader<Object> BasicJsonFieldReader<Object>::forValue(const Value &value, QString recordName)
{
    BasicJsonFieldReader reader(value.toObject(), std::move(recordName));
    // A reader comes back in either case, and the caller learns of the mismatch from ok(). The
    // quoted value is cut to 200 characters to bound the message.
    if (!value.isObject())
        reader.fail(QStringLiteral("expected an object, got %1").arg(JsonValues::compactText(value).left(200)));
    return reader;
}

// The error text doubles as the failure flag. The ": " put in front of the problem keeps it from
// being empty, even when the record name and the problem are.
template <typename Object>
void BasicJsonFieldReader<Object>::fail(const QString &problem)
{
    if (m_error.isEmpty())
        m_error = m_recordName + QStringLiteral(": ") + problem;
}

template <typename Object>
QString BasicJsonFieldReader<Object>::requiredString(QLatin1String key)
{
    const Value v = m_object.value(key);
    if (!v.isString()) {
        fail(QStringLiteral("\"%1\" must be a string").arg(key));
        return {};
    }
    return v.toString();
}

template <typename Object>
qint64 BasicJsonFieldReader<Object>::requiredInteger(QLatin1String key)
{
    // A missing member reads as undefined, which is no number, so it fails here just as a wrong
    // type does.
    const auto n = JsonValues::asInteger(m_object.value(key));
    if (!n) {
        fail(QStringLiteral("\"%1\" must be an integer").arg(key));
        return 0;
    }
    return *n;
}

template <typename Object>
bool BasicJsonFieldReader<Object>::requiredBool(QLatin1String key)
{
    const Value v = m_object.value(key);
    if (!v.isBool()) {
        fail(QStringLiteral("\"%1\" must be true or false").arg(key));
        return false;
    }
    return v.toBool();
}

template <typename Object>
StoredDateTime BasicJsonFieldReader<Object>::requiredDateTime(QLatin1String key)
{
    const Value v = m_object.value(key);
    // Stays empty for a value that is no string, so a wrong type and unreadable text end in the
    // same message.
    std::optional<StoredDateTime> parsed;
    if (v.isString())
        parsed = LocalDateTime::fromText(v.toString());
    if (!parsed) {
        fail(QStringLiteral("\"%1\" must be an ISO-8601 date-time").arg(key));
        return {};
    }
    return *parsed;
}

template <typename Object>
std::optional<QString> BasicJsonFieldReader<Object>::optionalString(QLatin1String key)
{
    const Value v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString()) {
        fail(QStringLiteral("\"%1\" must be a string or null").arg(key));
        return std::nullopt;
    }
    return v.toString();
}

template <typename Object>
std::optional<qint64> BasicJsonFieldReader<Object>::optionalInteger(QLatin1String key)
{
    const Value v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    const auto n = JsonValues::asInteger(v);
    if (!n)
        fail(QStringLiteral("\"%1\" must be an integer or null").arg(key));
    // Empty after a failure too, so a caller cannot tell a bad value from an absent one without
    // ok().
    return n;
}

template <typename Object>
std::optional<int> BasicJsonFieldReader<Object>::optionalInt(QLatin1String key)
{
    const auto n = optionalInteger(key);
    // None means absent, null or already failed; in the last case optionalInteger has recorded the
    // problem.
    if (!n)
        return std::nullopt;
    // Compared as 64-bit values before narrowing: 2147483648 is a valid qint64 but one above the
    // largest 32-bit int, and the cast below would change it silently.
    if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
        fail(QStringLiteral("\"%1\" is out of range").arg(key));
        return std::nullopt;
    }
    return int(*n);
}

template <typename Object>
std::optional<double> BasicJsonFieldReader<Object>::optionalNumber(QLatin1String key)
{
    const Value v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // Whole numbers pass as well, since Qt has one number type for JSON values.
    if (!v.isDouble()) {
        fail(QStringLiteral("\"%1\" must be a number or null").arg(key));
        return std::nullopt;
    }
    return v.toDouble();
}

template <typename Object>
std::optional<bool> BasicJsonFieldReader<Object>::optionalBool(QLatin1String key)
{
    const Value v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool()) {
        fail(QStringLiteral("\"%1\" must be true, false or null").arg(key));
        return std::nullopt;
    }
    return v.toBool();
}

template <typename Object>
void BasicJsonFieldReader<Object>::keepValue(QLatin1String key, KeptFields &kept) const
{
    const Value v = m_object.value(key);
    if (!v.isUndefined())
        kept.keepValue(key, JsonValues::compactText(v));
}

namespace {

bool isAnyOf(const QString &key, std::initializer_list<QLatin1String> names)
{
    return std::any_of(names.begin(), names.end(), [&](QLatin1String name) { return key == name; });
}

void keepOtherMembersOf(const QJsonObject &object, std::initializer_list<QLatin1String> fieldKeys, KeptFields &kept)
{
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (!isAnyOf(member.key(), fieldKeys))
            kept.keepMember(member.key(), JsonValues::compactText(member.value()));
    }
}

void keepOtherMembersOf(const JsonTextObject &object, std::initializer_list<QLatin1String> fieldKeys, KeptFields &kept)
{
    // Keys are compared without decoding them: a record's own members, the common case, cost nothing.
    object.forEachMember([&](const JsonTextObject::Member &member) {
        if (std::none_of(fieldKeys.begin(), fieldKeys.end(), [&](QLatin1String name) { return member.keyIs(name); }))
            kept.keepMember(member.key(), JsonValues::compactText(member.value())); // the last of repeated keys wins
    });
}

} // namespace

template <typename Object>
void BasicJsonFieldReader<Object>::keepOtherMembers(std::initializer_list<QLatin1String> fieldKeys, KeptFields &kept) const
{
    // The type of m_object picks the overload: a QJsonObject is walked by iterator, a
    // JsonTextObject through its member callback.
    keepOtherMembersOf(m_object, fieldKeys, kept);
}

// The member templates defined in this file are instantiated for these two object types alone; a
// reader over another type needs its own line here to link.
template class BasicJsonFieldReader<QJsonObject>;
template class BasicJsonFieldReader<JsonTextObject>;

namespace JsonValues {

namespace {
// Serves both list types; the element type decides which textForm overload runs.
template <typename List>
QStringList textFormsOf(const List &list)
{
    QStringList out;
    out.reserve(list.size());
    for (const auto &element : list)
        out.append(textForm(element));
    return out;
}
} // namespace

std::optional<qint64> asInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() answers its default for reals with a fraction and for values outside 64 bits.
    const qint64 a = value.toInteger(0);
    // Asking twice with different defaults exposes a failed conversion: 7 answers 7 both times and
    // a real 0 answers 0 both times, but 2.5 answers 0 and then 1. A single call could not tell a
    // real 0 from the default.
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

// Strings come out without quotes, so the string "null" and a JSON null give the same text. Use
// compactText where the two must stay apart.
QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    // Numbers, booleans, arrays and objects: their compact JSON is already the text form.
    default:
        return compactText(value);
    }
}

QStringList textForms(const QJsonArray &list)
{
    return textFormsOf(list);
}

QString kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("text that is not JSON");
}

QString compactText(const QJsonValue &value)
{
    JsonWriter writer;
    writer.value(value);
    return writer.text();
}

// Values read straight from text answer through the QJsonValue of the same value; strings, the
// common case, without building one.

std::optional<qint64> asInteger(const JsonTextValue &value)
{
    // The type is checked first, so that a value that is no number is turned away without being
    // converted.
    return value.isDouble() ? asInteger(value.toJsonValue()) : std::nullopt;
}

QString textForm(const JsonTextValue &value)
{
    return value.isString() ? value.toString() : textForm(value.toJsonValue());
}

QStringList textForms(const JsonTextArray &list)
{
    return textFormsOf(list);
}

QString compactText(const JsonTextValue &value)
{
    // Strings are converted here too, unlike in textForm, because the result must be JSON text and
    // not the bare string.
    return compactText(value.toJsonValue());
}

} // namespace JsonValues
