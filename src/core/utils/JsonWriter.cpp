/*
 * Appends compact JSON to one string as calls arrive, putting in commas and colons by itself. A
 * stack holds one flag per open object or array, telling whether it is still empty, and a second
 * flag marks that a key has just been written. Calls must nest as the JSON does, a begin before
 * its end and a key before a member's value; the caller answers for that.
 */
#include "core/utils/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <cmath>

void JsonWriter::beforeValue()
{
    // The comma was settled when the key was written, so its value adds none: in {"a":1,"b":2} the
    // comma comes from key b.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_firstInLevel.isEmpty()) {
        if (!m_firstInLevel.last())
            m_text += QLatin1Char(',');
        m_firstInLevel.last() = false;
    }
}

JsonWriter &JsonWriter::beginObject()
{
    beforeValue();
    m_text += QLatin1Char('{');
    // Pushed after beforeValue(), which must still see the enclosing level's flag.
    m_firstInLevel.append(true);
    return *this;
}

JsonWriter &JsonWriter::endObject()
{
    m_text += QLatin1Char('}');
    m_firstInLevel.removeLast();
    return *this;
}

JsonWriter &JsonWriter::beginArray()
{
    beforeValue();
    m_text += QLatin1Char('[');
    m_firstInLevel.append(true);
    return *this;
}

JsonWriter &JsonWriter::endArray()
{
    m_text += QLatin1Char(']');
    m_firstInLevel.removeLast();
    return *this;
}

JsonWriter &JsonWriter::key(QStringView name)
{
    beforeValue();
    appendQuoted(m_text, name);
    m_text += QLatin1Char(':');
    m_afterKey = true;
    return *this;
}

// Takes a name with its quotes and escapes already in place, such as quoted() gives, and copies it
// as it is.
JsonWriter &JsonWriter::encodedKey(QStringView quotedName)
{
    beforeValue();
    m_text += quotedName;
    m_text += QLatin1Char(':');
    m_afterKey = true;
    return *this;
}

JsonWriter &JsonWriter::encodedValue(QStringView json)
{
    beforeValue();
    m_text += json;
    return *this;
}

void JsonWriter::clear()
{
    m_text.resize(0); // keeps the capacity, unlike clear()
    m_firstInLevel.clear();
    m_afterKey = false;
}

JsonWriter &JsonWriter::value(QStringView text)
{
    beforeValue();
    appendQuoted(m_text, text);
    return *this;
}

JsonWriter &JsonWriter::value(qint64 number)
{
    beforeValue();
    m_text += QString::number(number);
    return *this;
}

JsonWriter &JsonWriter::value(double number)
{
    beforeValue();
    m_text += numberText(number);
    return *this;
}

JsonWriter &JsonWriter::value(bool flag)
{
    beforeValue();
    m_text += flag ? QLatin1String("true") : QLatin1String("false");
    return *this;
}

JsonWriter &JsonWriter::nullValue()
{
    beforeValue();
    m_text += QLatin1String("null");
    return *this;
}

JsonWriter &JsonWriter::value(const QJsonValue &json)
{
    // Branches that hand on to another overload leave beforeValue() to it, as a second call would
    // add a stray comma.
    switch (json.type()) {
    case QJsonValue::Object:
        beforeValue();
        m_text += QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
        return *this;
    case QJsonValue::Array:
        beforeValue();
        m_text += QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
        return *this;
    case QJsonValue::String:
        return value(json.toString());
    case QJsonValue::Bool:
        return value(json.toBool());
    case QJsonValue::Double: {
        // Two different defaults agree just when the value is a whole number that fits qint64; a
        // fraction such as 1.5 gives 0 and 1.
        const qint64 whole = json.toInteger(0);
        if (whole == json.toInteger(1) && json.toVariant().typeId() != QMetaType::Double)
            return value(whole);
        return value(json.toDouble());
    }
    // Null and undefined both end up as null.
    default:
        return nullValue();
    }
}

QString JsonWriter::quoted(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text);
    return out;
}

void JsonWriter::appendQuoted(QString &out, QStringView text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            if (u < 0x20)
                out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

QString JsonWriter::numberText(double number)
{
    // JSON has no spelling for infinities and NaN.
    if (!std::isfinite(number))
        return QStringLiteral("null");
    QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
    // Keeps a double recognisable as one: 2 becomes 2.0, while 0.5 and forms with an exponent stay
    // as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}
