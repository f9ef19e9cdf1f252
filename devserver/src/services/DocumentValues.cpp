/*
 * Checks a document's typed JSON values, rewrites them to one form, and reads, edits and measures
 * the result. normaliseFields walks the fields recursively: normaliseFieldsAt takes the names,
 * normaliseValue the values, and they call each other through maps, carrying a path such as
 * document.fields.a.b[2] for error texts. valueAt, setValueAt and removeValueAt follow the
 * segments that parseFieldPath produces, and documentSize adds up bytes over the same nested
 * shape. The editing and measuring functions do not check value kinds, so values should pass
 * normaliseFields first. A failed check or parse leaves the caller's output untouched.
 */
#include "services/DocumentValues.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

namespace DocumentValues {

namespace {

// Serves both as the accepted set and as the text of the error message. The last branch of
// normaliseValue takes whatever is left to be a map, so a kind added here needs its own branch
// there and in valueSize.
const QStringList kValueKinds{
    QStringLiteral("nullValue"),      QStringLiteral("booleanValue"), QStringLiteral("integerValue"),
    QStringLiteral("doubleValue"),    QStringLiteral("timestampValue"), QStringLiteral("stringValue"),
    QStringLiteral("bytesValue"),     QStringLiteral("referenceValue"), QStringLiteral("geoPointValue"),
    QStringLiteral("arrayValue"),     QStringLiteral("mapValue"),
};

// The fraction is handled as text, apart from the date, because QDateTime keeps milliseconds only
// and would lose digits four to nine. Example: 2024-01-01T07:00:00.120+07:00 becomes
// 2024-01-01T00:00:00.120Z.
bool normaliseTimestamp(const QString &text, QString *out)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,9}))?(Z|[+-]\\d{2}:\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    // The pattern checks the shape only; this parse refuses impossible dates such as month 13. The
    // zone is joined back on so that toUTC can shift by it.
    QDateTime seconds = QDateTime::fromString(m.captured(1) + m.captured(3), Qt::ISODate);
    if (!seconds.isValid())
        return false;
    seconds = seconds.toUTC();
    QString fraction = m.captured(2);
    // Trailing zeros go first, so equal times end up as equal text: .1234000 shrinks to 1234 and
    // is then padded to 123400, while .000 vanishes together with its dot.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        fraction = fraction.leftJustified(fraction.size() <= 3 ? 3 : fraction.size() <= 6 ? 6 : 9, QLatin1Char('0'));
    *out = seconds.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
           + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction) + QLatin1Char('Z');
    return true;
}

// Declared ahead because normaliseFieldsAt and normaliseValue call each other for nested maps.
bool normaliseValue(const QJsonValue &in, QJsonObject *out, QString *error, const QString &where, bool inArray);

bool normaliseFieldsAt(const QJsonObject &fields, QJsonObject *out, QString *error, const QString &where)
{
    QJsonObject result;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QString name = it.key();
        // The limit counts UTF-8 bytes, not characters, and names that both begin and end with two
        // underscores are refused.
        if (name.isEmpty() || name.toUtf8().size() > 1500
            || (name.startsWith(QLatin1String("__")) && name.endsWith(QLatin1String("__")))) {
            *error = QStringLiteral("Field name \"%1\" at %2 is not allowed.").arg(name, where);
            return false;
        }
        QJsonObject value;
        // Passing false for inArray starts afresh inside a map, so an array may hold a map that
        // holds another array.
        if (!normaliseValue(it.value(), &value, error, where + QLatin1Char('.') + name, false))
            return false;
        result.insert(name, value);
    }
    *out = result;
    return true;
}

// Expects an object with a single key naming the kind, and writes *out only once the content has
// passed. inArray tells whether the value is a direct element of an array.
bool normaliseValue(const QJsonValue &in, QJsonObject *out, QString *error, const QString &where, bool inArray)
{
    if (!in.isObject()) {
        *error = QStringLiteral("Invalid value at '%1': a value must be an object with one value kind.").arg(where);
        return false;
    }
    const QJsonObject o = in.toObject();
    if (o.size() != 1 || !kValueKinds.contains(o.begin().key())) {
        *error = QStringLiteral("Invalid value at '%1': expected exactly one of %2.")
                     .arg(where, kValueKinds.join(QStringLiteral(", ")));
        return false;
    }
    const QString kind = o.begin().key();
    const QJsonValue v = o.begin().value();
    const auto bad = [&](const QString &what) {
        *error = QStringLiteral("Invalid value at '%1' (%2): %3").arg(where, kind, what);
        return false;
    };
    if (kind == QLatin1String("nullValue")) {
        // The text NULL_VALUE is accepted as well, but the stored form is a JSON null either way.
        if (!v.isNull() && v.toString() != QLatin1String("NULL_VALUE"))
            return bad(QStringLiteral("must be null"));
        *out = {{kind, QJsonValue::Null}};
    } else if (kind == QLatin1String("booleanValue")) {
        if (!v.isBool())
            return bad(QStringLiteral("must be true or false"));
        *out = {{kind, v}};
    } else if (kind == QLatin1String("integerValue")) {
        bool ok = false;
        qint64 n = 0;
        if (v.isString()) {
            n = v.toString().toLongLong(&ok);
        } else if (v.isDouble()) {
            const double d = v.toDouble();
            // A JSON number counts as an integer only when it is whole and below 2^53 in
            // magnitude; from there on a double may stand for a neighbouring integer. Larger
            // values must come as text, where toLongLong reports overflow. So 5.0 and "5" both
            // become "5".
            ok = std::trunc(d) == d && std::abs(d) < 9.007199254740992e15;
            n = qint64(d);
        }
        if (!ok)
            return bad(QStringLiteral("must be a 64-bit integer"));
        *out = {{kind, QString::number(n)}};
    } else if (kind == QLatin1String("doubleValue")) {
        // JSON has no number for NaN or the infinities, so these three travel as text; other text,
        // such as "1.5", is refused.
        const QString s = v.toString();
        if (!v.isDouble() && s != QLatin1String("NaN") && s != QLatin1String("Infinity")
            && s != QLatin1String("-Infinity"))
            return bad(QStringLiteral("must be a number"));
        *out = {{kind, v}};
    } else if (kind == QLatin1String("timestampValue")) {
        QString normalised;
        if (!v.isString() || !normaliseTimestamp(v.toString(), &normalised))
            return bad(QStringLiteral("must be an RFC 3339 time"));
        *out = {{kind, normalised}};
    } else if (kind == QLatin1String("stringValue") || kind == QLatin1String("referenceValue")
               || kind == QLatin1String("bytesValue")) {
        if (!v.isString())
            return bad(QStringLiteral("must be a string"));
        *out = {{kind, v}};
    } else if (kind == QLatin1String("geoPointValue")) {
        if (!v.isObject())
            return bad(QStringLiteral("must be an object with latitude and longitude"));
        *out = {{kind, v}};
    } else if (kind == QLatin1String("arrayValue")) {
        if (inArray)
            return bad(QStringLiteral("Cannot have nested arrays"));
        if (!v.isObject())
            return bad(QStringLiteral("must be an object"));
        QJsonArray values;
        // A missing "values" reads as an empty array, which is valid and is stored without the
        // key.
        const QJsonArray given = v.toObject().value(QStringLiteral("values")).toArray();
        for (qsizetype i = 0; i < given.size(); ++i) {
            QJsonObject element;
            if (!normaliseValue(given[i], &element, error, where + QStringLiteral("[%1]").arg(i), true))
                return false;
            values.append(element);
        }
        *out = {{kind, values.isEmpty() ? QJsonObject() : QJsonObject{{QStringLiteral("values"), values}}}};
    } else { // mapValue
        if (!v.isObject())
            return bad(QStringLiteral("must be an object"));
        QJsonObject fields;
        if (!normaliseFieldsAt(v.toObject().value(QStringLiteral("fields")).toObject(), &fields, error, where))
            return false;
        *out = {{kind, fields.isEmpty() ? QJsonObject() : QJsonObject{{QStringLiteral("fields"), fields}}}};
    }
    return true;
}

// UTF-8 length plus one, so a one-letter ASCII name counts 2 and "é" counts 3.
qint64 textSize(const QString &s)
{
    return s.toUtf8().size() + 1;
}

qint64 valueSize(const QJsonObject &value);

qint64 fieldsSize(const QJsonObject &fields)
{
    qint64 size = 0;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        size += textSize(it.key()) + valueSize(it.value().toObject());
    return size;
}

// Needs a value with its one kind present: begin() of an empty object has nothing to read. Arrays
// and maps cost the sum of their contents, so an empty one costs 0.
qint64 valueSize(const QJsonObject &value)
{
    const QString kind = value.begin().key();
    const QJsonValue v = value.begin().value();
    if (kind == QLatin1String("stringValue") || kind == QLatin1String("referenceValue"))
        return textSize(v.toString());
    // Counts the decoded bytes, not the base64 text: "aGk=" counts 2.
    if (kind == QLatin1String("bytesValue"))
        return QByteArray::fromBase64(v.toString().toLatin1()).size();
    if (kind == QLatin1String("integerValue") || kind == QLatin1String("doubleValue")
        || kind == QLatin1String("timestampValue"))
        return 8;
    if (kind == QLatin1String("geoPointValue"))
        return 16;
    if (kind == QLatin1String("arrayValue")) {
        qint64 size = 0;
        for (const QJsonValue &e : v.toObject().value(QStringLiteral("values")).toArray())
            size += valueSize(e.toObject());
        return size;
    }
    if (kind == QLatin1String("mapValue"))
        return fieldsSize(v.toObject().value(QStringLiteral("fields")).toObject());
    return 1; // null, boolean
}

// Gives an empty object when the value is absent, is not a map or is an empty map; callers that
// must tell these apart look for "mapValue" themselves.
QJsonObject mapFields(const QJsonValue &value)
{
    return value.toObject().value(QStringLiteral("mapValue")).toObject().value(QStringLiteral("fields")).toObject();
}

} // namespace

bool normaliseFields(const QJsonObject &fields, QJsonObject *out, QString *error)
{
    return normaliseFieldsAt(fields, out, error, QStringLiteral("document.fields"));
}

// Reads one character at a time, with dots inside backticks taken literally: `x.y`.z gives the
// segments x.y and z.
bool parseFieldPath(const QString &path, QStringList *segments)
{
    QStringList result;
    QString current;
    bool quoted = false, segmentWasQuoted = false;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (quoted) {
            // Inside quotes a backslash takes the next character as it is, so a name can contain a
            // backtick.
            if (c == QLatin1Char('\\') && i + 1 < path.size()) {
                current.append(path[++i]);
            } else if (c == QLatin1Char('`')) {
                quoted = false;
            } else {
                current.append(c);
            }
        } else if (c == QLatin1Char('`')) {
            // A quote may open only at the start of a segment, so a`b` is malformed.
            if (!current.isEmpty())
                return false;
            quoted = true;
            segmentWasQuoted = true;
        } else if (c == QLatin1Char('.')) {
            // An empty segment is valid only when it was written as a quoted pair; "a..b" and ".a"
            // fail here.
            if (current.isEmpty() && !segmentWasQuoted)
                return false;
            result.append(current);
            current.clear();
            segmentWasQuoted = false;
        } else {
            current.append(c);
        }
    }
    // Catches an unclosed quote, a trailing dot and an empty path, none of which the loop reports.
    if (quoted || (current.isEmpty() && !segmentWasQuoted))
        return false;
    result.append(current);
    *segments = result;
    return true;
}

// A stored null is still an object holding "nullValue", so callers can tell it from the null
// returned for an absent path. An empty path also gives null.
QJsonValue valueAt(const QJsonObject &fields, const QStringList &path)
{
    QJsonObject level = fields;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!level.contains(path[i]))
            return QJsonValue();
        const QJsonValue v = level.value(path[i]);
        if (i == path.size() - 1)
            return v;
        if (!v.toObject().contains(QStringLiteral("mapValue")))
            return QJsonValue();
        level = mapFields(v);
    }
    return QJsonValue();
}

// Needs at least one segment. Setting a.b on an empty object creates a as a map holding b.
void setValueAt(QJsonObject &fields, const QStringList &path, const QJsonValue &value)
{
    if (path.size() == 1) {
        fields.insert(path[0], value);
        return;
    }
    // When the parent is absent or of another kind, the child starts empty, so a string at a is
    // replaced by a map. The child is a copy and has to be inserted back.
    QJsonObject child = mapFields(fields.value(path[0]));
    setValueAt(child, path.mid(1), value);
    fields.insert(path[0], QJsonObject{{QStringLiteral("mapValue"), QJsonObject{{QStringLiteral("fields"), child}}}});
}

// Needs at least one segment, and leaves the fields as they are when the path does not exist.
void removeValueAt(QJsonObject &fields, const QStringList &path)
{
    if (path.size() == 1) {
        fields.remove(path[0]);
        return;
    }
    // Without this test, removing a.b where a is a string would turn a into an empty map.
    if (!fields.value(path[0]).toObject().contains(QStringLiteral("mapValue")))
        return;
    QJsonObject child = mapFields(fields.value(path[0]));
    removeValueAt(child, path.mid(1));
    // A map that loses its last field stays as an empty map, in the same form normaliseValue gives
    // one.
    fields.insert(path[0], QJsonObject{{QStringLiteral("mapValue"),
                                        child.isEmpty() ? QJsonObject() : QJsonObject{{QStringLiteral("fields"), child}}}});
}

// For the path users/ann with one integer field a: 16 + 6 + 4 for the name, 2 + 8 for the field,
// plus 32, makes 68.
qint64 documentSize(const QStringList &pathSegments, const QJsonObject &fields)
{
    qint64 nameSize = 16;
    for (const QString &segment : pathSegments)
        nameSize += textSize(segment);
    return nameSize + fieldsSize(fields) + 32;
}

QString nowTimestamp()
{
    // The clock is read in milliseconds; the literal 000 fills up to six digits.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000Z");
}

} // namespace DocumentValues
