/*
 * Translates between plain JSON and the typed values of the document database by two separate
 * routes. The parsed route works on QJsonValue trees: the value and field functions call each
 * other once per nesting level, in both directions. The text route, writeTypedValue, goes one way
 * only: TypedTextWriter moves a single position through the source text and sends slices of it to
 * the JsonWriter as it goes. Both routes use the same key constants, so their output has the same
 * shape; they differ in how a number such as 8.0 is classed.
 */
#include "core/services/FirestoreCodec.h"

#include "core/utils/JsonWriter.h"

#include <QJsonArray>
#include <QVariant>

namespace FirestoreCodec {

namespace {

// The variant type shows how the number is held: 42 gives LongLong, while 42.5 gives a double and
// a string gives a string type, so both fail here.
bool isInteger(const QJsonValue &value)
{
    return value.toVariant().typeId() == QMetaType::LongLong;
}

// The keys are shared by encoding, decoding and the text writer, so a change to one changes what
// is written and what is recognised together.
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
    // An undefined value is written as null too, so every input yields a typed object.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QJsonObject{{kNull, QJsonValue::Null}};
    case QJsonValue::Bool:
        return QJsonObject{{kBoolean, value.toBool()}};
    case QJsonValue::Double:
        // QJsonValue has one type for all numbers, so whole ones must be picked out first: 42
        // leaves as the text "42", 42.5 as a JSON number.
        if (isInteger(value))
            return QJsonObject{{kInteger, QString::number(value.toInteger())}};
        return QJsonObject{{kDouble, value.toDouble()}};
    case QJsonValue::String:
        return QJsonObject{{kString, value.toString()}};
    case QJsonValue::Array: {
        QJsonArray values;
        for (const QJsonValue &element : value.toArray())
            values.append(toFirestoreValue(element));
        // An empty list still carries its "values" key, holding an empty array.
        return QJsonObject{{kArray, QJsonObject{{kValues, values}}}};
    }
    case QJsonValue::Object:
        return QJsonObject{{kMap, QJsonObject{{kFields, toFirestoreFields(value.toObject())}}}};
    }
    // Reached only for a type outside the cases above; it keeps a return on every path.
    return QJsonObject{{kNull, QJsonValue::Null}};
}

// Gives the bare field map; the "mapValue" and "fields" wrapping of a nested object is added by
// toFirestoreValue.
QJsonObject toFirestoreFields(const QJsonObject &map)
{
    QJsonObject fields;
    for (auto it = map.begin(); it != map.end(); ++it)
        fields.insert(it.key(), toFirestoreValue(it.value()));
    return fields;
}

QJsonValue fromFirestoreValue(const QJsonValue &value)
{
    // A value that is not an object cannot carry a type key, so it passes through unchanged.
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
        // Neither text nor a whole number leaves the text empty, which then fails to parse and
        // ends as null.
        const QString text = raw.isString() ? raw.toString()
            : isInteger(raw)                ? QString::number(raw.toInteger())
                                            : QString();
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        // Text beyond the 64-bit range fails as well: "9223372036854775808" is one too large and
        // gives null.
        return ok ? QJsonValue(n) : QJsonValue(QJsonValue::Null);
    }
    if (typed.contains(kDouble)) {
        const QJsonValue raw = typed.value(kDouble);
        // Content that is not a number, such as a text, is handed on as it is held.
        return raw.isDouble() ? QJsonValue(raw.toDouble()) : raw;
    }
    if (typed.contains(kString))
        return typed.value(kString);
    if (typed.contains(kTimestamp))
        return typed.value(kTimestamp);
    if (typed.contains(kArray)) {
        QJsonArray decoded;
        // Each missing or wrongly shaped step converts to an empty object or array, so an
        // "arrayValue" without "values" decodes to an empty list. The map case below works the
        // same way.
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

namespace {

// Walks well-formed JSON text once and writes each value in its typed form. Strings, keys and numbers
// are copied as they are written (escapes included), so nothing is decoded and encoded again.
class TypedTextWriter {
public:
    TypedTextWriter(JsonWriter &out, QStringView text) : m_out(out), m_text(text) {}

    // Only blanks may follow the value: "42 7" is refused, although the typed form of 42 has been
    // written by then.
    bool document()
    {
        if (!value())
            return false;
        skipBlanks();
        return m_at == m_text.size();
    }

private:
    // Chooses the writer by the first character and leaves m_at just past the value. Nested values
    // come back here through object() and array().
    bool value()
    {
        skipBlanks();
        if (m_at >= m_text.size())
            return false;
        const QChar c = m_text[m_at];
        if (c == QLatin1Char('{'))
            return object();
        if (c == QLatin1Char('['))
            return array();
        if (c == QLatin1Char('"')) {
            const qsizetype start = m_at;
            if (!skipString())
                return false;
            // The slice includes both quotes, so it is already a complete encoded string.
            m_out.beginObject().key(kString).encodedValue(m_text.mid(start, m_at - start)).endObject();
            return true;
        }
        // word() moves the position only on a match, so a failed test leaves it in place for the
        // next one; c was read beforehand and still tells true from false.
        if (word(u"true") || word(u"false")) {
            m_out.beginObject().field(kBoolean, c == QLatin1Char('t')).endObject();
            return true;
        }
        if (word(u"null")) {
            m_out.beginObject().key(kNull).nullValue().endObject();
            return true;
        }
        // What remains can only be a number; other text, such as "x", is refused there because no
        // character is taken.
        return number();
    }

    // Takes the longest run of number characters and notes whether a point or exponent occurs:
    // -1.5e3 is written unquoted as a double, 42 as the quoted text "42".
    bool number()
    {
        const qsizetype start = m_at;
        bool real = false;
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at];
            if (c == QLatin1Char('.') || c == QLatin1Char('e') || c == QLatin1Char('E'))
                real = true;
            else if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('+'))
                break;
            ++m_at;
        }
        if (m_at == start)
            return false;
        const QStringView lexeme = m_text.mid(start, m_at - start);
        // Integers travel as text; reals keep the number as written (8.0 stays a real).
        if (real)
            m_out.beginObject().key(kDouble).encodedValue(lexeme).endObject();
        else
            m_out.beginObject().field(kInteger, lexeme).endObject();
        return true;
    }

    // Opens three objects, so each successful exit closes three. {"a":1} becomes
    // {"mapValue":{"fields":{"a":{"integerValue":"1"}}}}.
    bool object()
    {
        ++m_at;
        m_out.beginObject().key(kMap).beginObject().key(kFields).beginObject();
        skipBlanks();
        // The empty object needs its own exit because the loop below insists on a key. For the
        // same reason a comma directly before the closing brace is refused.
        if (peek(u'}')) {
            ++m_at;
            m_out.endObject().endObject().endObject();
            return true;
        }
        for (;;) {
            skipBlanks();
            const qsizetype start = m_at;
            if (!peek(u'"') || !skipString())
                return false;
            m_out.encodedKey(m_text.mid(start, m_at - start));
            skipBlanks();
            if (!peek(u':'))
                return false;
            ++m_at;
            if (!value())
                return false;
            skipBlanks();
            if (peek(u',')) {
                ++m_at;
                continue;
            }
            if (!peek(u'}'))
                return false;
            ++m_at;
            m_out.endObject().endObject().endObject();
            return true;
        }
    }

    bool array()
    {
        ++m_at;
        m_out.beginObject().key(kArray).beginObject().key(kValues).beginArray();
        skipBlanks();
        if (peek(u']')) {
            ++m_at;
            m_out.endArray().endObject().endObject();
            return true;
        }
        // After a comma a value must follow: in "[1,]" the bracket reaches number(), which takes
        // nothing and fails.
        for (;;) {
            if (!value())
                return false;
            skipBlanks();
            if (peek(u',')) {
                ++m_at;
                continue;
            }
            if (!peek(u']'))
                return false;
            ++m_at;
            m_out.endArray().endObject().endObject();
            return true;
        }
    }

    // Expects m_at on the opening quote and leaves it just past the closing one; false when the
    // text ends first.
    bool skipString()
    {
        ++m_at; // the opening quote
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at];
            // The escaped character is passed over with its backslash, so the inner quote of
            // "a\"b" does not end the string. A backslash at the very end moves m_at past the
            // text, which ends the loop with false.
            if (c == QLatin1Char('\\'))
                m_at += 2;
            else if (c == QLatin1Char('"')) {
                ++m_at;
                return true;
            } else
                ++m_at;
        }
        return false;
    }

    bool word(QStringView w)
    {
        if (m_text.mid(m_at, w.size()) != w)
            return false;
        m_at += w.size();
        return true;
    }

    // The bounds test comes first, so peeking at the end of the text answers false.
    bool peek(char16_t c) const { return m_at < m_text.size() && m_text[m_at] == QChar(c); }

    void skipBlanks()
    {
        while (m_at < m_text.size() && m_text[m_at].isSpace())
            ++m_at;
    }

    JsonWriter &m_out;
    // A view and not a copy: the text must outlive the writer, as must the JsonWriter held by
    // reference.
    QStringView m_text;
    qsizetype m_at = 0;
};

} // namespace

bool writeTypedValue(JsonWriter &out, QStringView json)
{
    return TypedTextWriter(out, json).document();
}

} // namespace FirestoreCodec
