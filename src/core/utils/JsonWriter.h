#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

class QJsonValue;

// Writes compact JSON text with keys in the order they are written (QJsonObject would sort them).
// The caller is responsible for well-formed nesting; every begin has its end.
class JsonWriter {
public:
    JsonWriter &beginObject();
    JsonWriter &endObject();
    JsonWriter &beginArray();
    JsonWriter &endArray();
    JsonWriter &key(QStringView name);
    // A key or value that is JSON text already (a quoted name, a value copied from other JSON text);
    // written as it is, so the caller vouches that it is well-formed.
    JsonWriter &encodedKey(QStringView quotedName);
    JsonWriter &encodedValue(QStringView json);

    JsonWriter &value(QStringView text);
    JsonWriter &value(const QString &text) { return value(QStringView(text)); }
    JsonWriter &value(const char16_t *text) { return value(QStringView(text)); } // u"..." (not a bool)
    JsonWriter &value(const char *text) = delete; // say u"..." or QStringLiteral
    JsonWriter &value(qint64 number);
    JsonWriter &value(int number) { return value(qint64(number)); }
    // Whole reals keep a fraction (8.0) so that readers which type numbers see a real; values that
    // JSON cannot hold (NaN, infinities) become null.
    JsonWriter &value(double number);
    JsonWriter &value(bool flag);
    JsonWriter &nullValue();
    // Any parsed JSON value, written compactly (object keys in QJsonObject order).
    JsonWriter &value(const QJsonValue &json);

    template <typename T>
    JsonWriter &field(QStringView name, const T &v) { return key(name).value(v); }

    const QString &text() const { return m_text; }
    // Starts over with no text, keeping the memory for the next document.
    void clear();

    static QString quoted(QStringView text);
    static void appendQuoted(QString &out, QStringView text);
    static QString numberText(double number);

private:
    void beforeValue();

    QString m_text;
    QVector<bool> m_firstInLevel; // one entry per open object or array
    bool m_afterKey = false;
};
