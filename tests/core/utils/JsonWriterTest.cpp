/*
 * Checks a writer that builds JSON text piece by piece, by comparing its output exactly with the
 * expected text. Calls come in document order, an opening call, then keys and values, then the
 * matching end, and the writer adds the commas and colons itself. Quoting and number formatting
 * are also tested alone through quoted() and numberText(), and quoted strings are read back with
 * Qt's parser.
 */
#include "core/utils/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <limits>

class JsonWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsKeyOrderAndNesting()
    {
        JsonWriter w;
        w.beginObject();
        w.field(u"z", u"text"); // a u"..." literal is text, not a pointer taken as true
        // This is 2^53 + 1, which a double would turn into 9007199254740992.
        w.field(u"a", qint64(9007199254740993)); // beyond double precision stays exact
        // The empty object and array check that a closed container counts as an element: a comma
        // follows it when another element comes, and none is added before a closing bracket.
        w.key(u"list").beginArray().value(1).nullValue().beginObject().endObject().beginArray().endArray().endArray();
        w.field(u"flag", false);
        w.endObject();
        QCOMPARE(w.text(), QStringLiteral("{\"z\":\"text\",\"a\":9007199254740993,\"list\":[1,null,{},[]],\"flag\":false}"));
    }

    void encodedPartsTakeTheirPlaceAmongOthers()
    {
        JsonWriter w;
        w.beginObject().encodedKey(u"\"a\\u00e9\"").encodedValue(u"[1,2.0]").field(u"b", true).key(u"c").beginArray()
            .encodedValue(u"{}").value(u"x").endArray().endObject();
        QCOMPARE(w.text(), QStringLiteral("{\"a\\u00e9\":[1,2.0],\"b\":true,\"c\":[{},\"x\"]}"));

        // Starting over leaves no trace of an unfinished document.
        w.clear();
        // Stops with an object open and a key waiting for its value, so clear() has both nesting
        // and a pending value to forget.
        w.beginObject().key(u"open");
        w.clear();
        w.beginArray().value(1).endArray();
        QCOMPARE(w.text(), QStringLiteral("[1]"));
    }

    void escapesStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quote and backslash") << "a\"b\\c" << "\"a\\\"b\\\\c\"";
        QTest::newRow("named controls") << "\n\r\t\b\f" << "\"\\n\\r\\t\\b\\f\"";
        // Controls without a short escape take the four-digit form with lower-case hex; 0x1f is
        // the last one before the space.
        QTest::newRow("other controls") << QString(QChar(0x01)) + QChar(0x1f) << "\"\\u0001\\u001f\"";
        QTest::newRow("non-ascii kept") << "Tập 1 /" << "\"Tập 1 /\"";
    }
    void escapesStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(JsonWriter::quoted(text), expected);
        // What a JSON reader makes of it is the original text.
        const QString doc = QStringLiteral("[") + JsonWriter::quoted(text) + QStringLiteral("]");
        // The string is wrapped in an array because a QJsonDocument holds an object or an array at
        // its root.
        QCOMPARE(QJsonDocument::fromJson(doc.toUtf8()).array().first().toString(), text);
    }

    void numbers_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("expected");
        // The ".0" keeps a real number apart from an integer in the text.
        QTest::newRow("whole real keeps a fraction") << 8.0 << "8.0";
        QTest::newRow("shortest form") << 7.8 << "7.8";
        QTest::newRow("negative") << -0.25 << "-0.25";
        QTest::newRow("large") << 1e21 << "1e+21";
        // JSON has no notation for NaN or infinity, so both become null.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "null";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "null";
    }
    void numbers()
    {
        QFETCH(double, number);
        QTEST(JsonWriter::numberText(number), "expected");
    }

    void parsedValuesWrittenCompactly()
    {
        // The object gives "b" before "a" on purpose: QJsonObject keeps its keys sorted, so they
        // come out as a, b, unlike keys written directly, which keep the order of the calls.
        const QJsonArray parsed = QJsonDocument::fromJson("[7, 7.0, 2.5, \"s\", true, null, {\"b\":1,\"a\":2}]").array();
        JsonWriter w;
        w.beginArray();
        for (const QJsonValue &v : parsed)
            w.value(v);
        w.endArray();
        // Qt's reader keeps a whole 7.0 as the integer 7.
        QCOMPARE(w.text(), QStringLiteral("[7,7,2.5,\"s\",true,null,{\"a\":2,\"b\":1}]"));
    }
};

QTEST_GUILESS_MAIN(JsonWriterTest)
#include "JsonWriterTest.moc"
