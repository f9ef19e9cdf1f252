// The typed values of the document database in both directions.

#include "core/services/FirestoreCodec.h"
#include "core/utils/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Puts the text inside an array before parsing, since the text may be a bare value such as 42 or
// null and not a whole document. Text that does not parse leaves an empty array, whose first() is
// an undefined value.
QJsonValue parse(const QString &text)
{
    return QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8()).array().first();
}

// Prints the value as the only element of an array, for the same reason as parse(), then cuts the
// brackets off: 42 becomes "[42]" and then "42". QJsonObject keeps its keys sorted, so two objects
// compare equal whatever order their keys were written in.
QString compact(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).chopped(1).mid(1);
}

} // namespace

class FirestoreCodecTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encoding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<bool>("fromParsedToo"); // parsed JSON cannot tell 8.0 from 8
        QTest::newRow("null") << "null" << "{\"nullValue\":null}" << true;
        QTest::newRow("boolean") << "true" << "{\"booleanValue\":true}" << true;
        QTest::newRow("integer") << "42" << "{\"integerValue\":\"42\"}" << true;
        QTest::newRow("large integer") << "90000000" << "{\"integerValue\":\"90000000\"}" << true;
        QTest::newRow("negative integer") << "-7" << "{\"integerValue\":\"-7\"}" << true;
        QTest::newRow("real") << "7.5" << "{\"doubleValue\":7.5}" << true;
        // The codec tells a real from an integer by the way the number is written. QJsonDocument
        // prints 8.0 as 8, hence the 8 in the expected text.
        QTest::newRow("whole real") << "8.0" << "{\"doubleValue\":8}" << false;
        QTest::newRow("exponent") << "1e3" << "{\"doubleValue\":1000}" << false;
        QTest::newRow("string") << "\"a \\\"b\\\" \\u00e9\"" << "{\"stringValue\":\"a \\\"b\\\" é\"}" << true;
        QTest::newRow("empty list") << "[]" << "{\"arrayValue\":{\"values\":[]}}" << true;
        QTest::newRow("list") << "[1, \"x\"]" << "{\"arrayValue\":{\"values\":[{\"integerValue\":\"1\"},{\"stringValue\":\"x\"}]}}" << true;
        QTest::newRow("empty map") << "{ }" << "{\"mapValue\":{\"fields\":{}}}" << true;
        QTest::newRow("map") << "{\"a\": {\"b\": false}, \"c\": null}"
                             << "{\"mapValue\":{\"fields\":{\"a\":{\"mapValue\":{\"fields\":{\"b\":{\"booleanValue\":false}}}},\"c\":{\"nullValue\":null}}}}"
                             << true;
    }

    void encoding()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QFETCH(bool, fromParsedToo);
        JsonWriter text;
        QVERIFY(FirestoreCodec::writeTypedValue(text, value));
        QCOMPARE(compact(parse(text.text())), encoded);
        // The second way in starts from parsed JSON and must agree with the text writer, except
        // for rows where parsing has already lost the spelling: 8.0 and 1e3 arrive there as plain
        // whole numbers.
        if (fromParsedToo)
            QCOMPARE(compact(FirestoreCodec::toFirestoreValue(parse(value))), encoded);
        // Decoding must lead back to the start. The original goes through parse() and compact()
        // too, so spacing and number spelling do not count.
        QCOMPARE(compact(FirestoreCodec::fromFirestoreValue(parse(encoded))), compact(parse(value)));
    }

    void malformedTextIsRefused()
    {
        // In order: nothing at all, an object and a list left open, a missing colon, a cut-off
        // literal, an unclosed string, a second value after the first, and a key without quotes.
        for (const char *bad : {"", "{", "[1,", "{\"a\" 1}", "tru", "\"open", "1 2", "{1: 2}"}) {
            JsonWriter out;
            QVERIFY2(!FirestoreCodec::writeTypedValue(out, QString::fromUtf8(bad)), bad);
        }
    }

    void decoding_data()
    {
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("integer text") << "{\"integerValue\":\"42\"}" << "42";
        QTest::newRow("integer number") << "{\"integerValue\":42}" << "42";
        // Integer text that is not a whole number decodes to null, not to 0 or to a rounded value;
        // "4.5" in the next row does not become 4.
        QTest::newRow("integer that does not parse") << "{\"integerValue\":\"x\"}" << "null";
        QTest::newRow("integer with a fraction") << "{\"integerValue\":\"4.5\"}" << "null";
        QTest::newRow("timestamp") << "{\"timestampValue\":\"2024-05-01T10:00:00.123Z\"}" << "\"2024-05-01T10:00:00.123Z\"";
        QTest::newRow("array without values") << "{\"arrayValue\":{}}" << "[]";
        QTest::newRow("map without fields") << "{\"mapValue\":{}}" << "{}";
        QTest::newRow("unknown kind") << "{\"geoPointValue\":{\"latitude\":1}}" << "null";
        QTest::newRow("not a typed value") << "\"plain\"" << "\"plain\"";
        // The codec hands on what stands under stringValue without checking its type, so callers
        // that need a string must check for one themselves.
        QTest::newRow("wrong-typed string stays wrong") << "{\"stringValue\":5}" << "5";
    }

    void decoding()
    {
        QFETCH(QString, encoded);
        QFETCH(QString, decoded);
        QCOMPARE(compact(FirestoreCodec::fromFirestoreValue(parse(encoded))), compact(parse(decoded)));
    }
};

QTEST_GUILESS_MAIN(FirestoreCodecTest)
#include "FirestoreCodecTest.moc"
