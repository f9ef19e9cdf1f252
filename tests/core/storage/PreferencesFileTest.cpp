/*
 * Checks that a JSON document can be split into long string lists kept as raw text and a smaller
 * rest, and put together again, without changing its meaning. The toolkit's own JSON reader is the
 * reference: the split parts are decoded, merged and compared with what it makes of the untouched
 * document. Further tests cover the size threshold, the exact bytes written back, text the decoder
 * must refuse, and delivery of the strings one at a time to a sink.
 */
#include "core/storage/PreferencesFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// What the toolkit's reader makes of a document: its object, or nothing when it refuses it.
std::optional<QJsonObject> readWhole(const QByteArray &document)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(document, &error);
    // A document that parses but has a list at the top level also counts as refused, so "[\"x\"]"
    // gives nothing, just like broken text.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// The object a split stands for: the rest as the toolkit reads it, with the kept lists decoded.
std::optional<QJsonObject> readSplit(const PreferencesFile::Split &split)
{
    std::optional<QJsonObject> object = readWhole(split.rest);
    if (!object)
        return std::nullopt;
    for (auto it = split.lists.constBegin(); it != split.lists.constEnd(); ++it) {
        // One list that fails to decode empties the whole result, so a split that kept unreadable
        // text shows up as a mismatch against a document the toolkit accepts.
        const std::optional<QStringList> strings = it->decode();
        if (!strings)
            return std::nullopt;
        // The rest still holds the key with an empty list, and the insert replaces that
        // placeholder: {"a":[],"b":1} becomes {"a":["x","y"],"b":1}.
        object->insert(it.key(), QJsonArray::fromStringList(*strings));
    }
    return object;
}

QStringList keptKeys(const PreferencesFile::Split &split)
{
    QStringList keys = split.lists.keys();
    // Sorted so that comparisons do not hang on the container's order; expected lists must
    // therefore be written in sorted order too.
    keys.sort();
    return keys;
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot with a matching _data suffix first, to
// fill the table whose rows the test then fetches one by one.
class PreferencesFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whatever is kept as text, the document means what the toolkit's reader makes of the whole.
    void splitMeansTheSameAsTheWhole_data()
    {
        QTest::addColumn<QByteArray>("document");
        // The top-level keys whose lists must be held as text. An empty value also asserts that
        // the rest is the document unchanged.
        QTest::addColumn<QStringList>("kept");
        const QStringList none;
        const QStringList a{"a"};
        QTest::newRow("plain list") << QByteArray("{\"a\":[\"x\",\"y\"],\"b\":1}") << a;
        QTest::newRow("record texts") << QByteArray("{\"a\":[\"{\\\"id\\\":\\\"1\\\",\\\"t\\\":[2]}\"]}") << a;
        QTest::newRow("every short escape") << QByteArray("{\"a\":[\"q\\\"\\\\\\/\\b\\f\\n\\r\\t\"]}") << a;
        QTest::newRow("UTF-8") << QByteArray("{\"a\":[\"T\xe1\xba\xadp 1 \xe2\x80\x93 \xf0\x9f\x8e\xac\"]}") << a;
        QTest::newRow("brackets and quotes in strings") << QByteArray("{\"s\":\"[\\\"]{\",\"a\":[\"]\",\"[\",\"}\"]}") << a;
        QTest::newRow("spaces, byte order mark")
            << QByteArray("\xEF\xBB\xBF \r\n{ \"a\" :\t[ \"x\" ,\n\"y\" ] ,\"b\" : [ ] }\n") << QStringList{"a", "b"};
        QTest::newRow("empty list") << QByteArray("{\"a\":[]}") << a;
        QTest::newRow("later plain list wins") << QByteArray("{\"a\":1,\"a\":[\"x\"]}") << a;
        // The winner here is the number. Were the earlier list still kept, merging it back would
        // overwrite 1 with ["x"].
        QTest::newRow("later value wins") << QByteArray("{\"a\":[\"x\"],\"a\":1}") << none;
        QTest::newRow("two kept, the later wins") << QByteArray("{\"a\":[\"x\"],\"a\":[\"y\"]}") << a;
        QTest::newRow("unicode escape") << QByteArray("{\"a\":[\"\\u00e9\"]}") << none;
        QTest::newRow("lone surrogate escape") << QByteArray("{\"a\":[\"\\ud800\"]}") << none;
        QTest::newRow("control character") << QByteArray("{\"a\":[\"x\x01\"]}") << none;
        QTest::newRow("unknown escape") << QByteArray("{\"a\":[\"\\x\"]}") << none;
        QTest::newRow("not only strings") << QByteArray("{\"a\":[\"x\",1]}") << none;
        QTest::newRow("nested") << QByteArray("{\"o\":{\"a\":[\"x\"]}}") << none;
        // The escaped key also spells "a", so the two entries are duplicates that a comparison of
        // raw key bytes would miss. The document is left whole.
        QTest::newRow("key in another form") << QByteArray("{\"\\u0061\":1,\"a\":[\"x\"]}") << none;
        QTest::newRow("byte order mark in a key") << QByteArray("{\"\xEF\xBB\xBF:\":1,\"b\":[\"x\"]}") << none;
        QTest::newRow("byte order mark inside a string") << QByteArray("{\"a\":[\"y\xEF\xBB\xBFz\"]}") << a;
        QTest::newRow("byte order mark leading a string") << QByteArray("{\"a\":[\"\xEF\xBB\xBFx\"]}") << none;
        QTest::newRow("byte order mark leading an escaped string") << QByteArray("{\"a\":[\"\xEF\xBB\xBF\\\\\"]}") << none;
        QTest::newRow("empty object") << QByteArray("{}") << none;
        QTest::newRow("top-level list") << QByteArray("[\"x\"]") << none;
        QTest::newRow("values of every kind")
            << QByteArray("{\"n\":-1.5e3,\"t\":true,\"f\":false,\"z\":null,\"o\":{\"k\":[{}]},\"a\":[\"x\"],\"s\":\"\\u0041\"}") << a;
        // Not well-formed: the toolkit refuses the rest as it refuses the whole.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"a\":[\"\xff\"]}") << none;
        QTest::newRow("overlong UTF-8") << QByteArray("{\"a\":[\"\xc0\x80\"]}") << none;
        QTest::newRow("surrogate in UTF-8") << QByteArray("{\"a\":[\"\xed\xa0\x80\"]}") << none;
        // The list itself is sound, but the text after the object spoils the document, so nothing
        // may be kept from it.
        QTest::newRow("garbage after") << QByteArray("{\"a\":[\"x\"]} x") << none;
        QTest::newRow("missing comma") << QByteArray("{\"a\":[\"x\"] \"b\":1}") << none;
        QTest::newRow("broken elsewhere") << QByteArray("{\"a\":[\"x\"],\"b\":[1}") << none;
        QTest::newRow("trailing comma in list") << QByteArray("{\"a\":[\"x\",]}") << none;
        QTest::newRow("unterminated") << QByteArray("{\"a\":[\"x\"") << none;
    }

    void splitMeansTheSameAsTheWhole()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, kept);
        const PreferencesFile::Split split = PreferencesFile::split(document, 0);
        // A threshold of 0 lets even "[]" be kept, so what decides here is the form of the
        // document and not its size.
        QCOMPARE(keptKeys(split), kept);
        const std::optional<QJsonObject> whole = readWhole(document);
        const std::optional<QJsonObject> parts = readSplit(split);
        QCOMPARE(parts.has_value(), whole.has_value());
        // Compared as the values readers get (the toolkit keeps a string's leading byte order mark
        // in what it stores, but not in the string it answers).
        if (whole)
            QCOMPARE(parts->toVariantMap(), whole->toVariantMap());
        if (kept.isEmpty())
            QCOMPARE(split.rest, document);
    }

    void shortListsStayWithTheRest()
    {
        const QByteArray document = "{\"short\":[\"x\"],\"long\":[\"0123456789\",\"0123456789\"]}";
        // The threshold of 20 lies between the two list texts: ["x"] is 5 bytes, the long one 27
        // with its brackets, quotes and comma.
        const PreferencesFile::Split split = PreferencesFile::split(document, 20);
        QCOMPARE(keptKeys(split), QStringList{"long"});
        // A kept list leaves its key behind with an empty list, so the rest remains valid JSON and
        // still names every key.
        QCOMPARE(split.rest, QByteArray("{\"short\":[\"x\"],\"long\":[]}"));
        QCOMPARE(split.lists.value("long").text(), QByteArrayView("[\"0123456789\",\"0123456789\"]"));
    }

    // Written back, a kept list keeps its text and every other value is written as the toolkit
    // writes it: the file reads back the same.
    void composeWritesWhatWasRead()
    {
        const QByteArray document = "{\"z\":[\"a\\nb\", \"T\xe1\xba\xadp\"] , \"b\":true,\"c\":{\"d\":[1,\"e\"]},\"a\":\"\\u00e9\"}";
        const PreferencesFile::Split split = PreferencesFile::split(document, 0);
        QCOMPARE(keptKeys(split), QStringList{"z"});
        const QJsonObject values = *readWhole(split.rest);
        const QByteArray written = PreferencesFile::compose(values, split.lists);
        QCOMPARE(written, QByteArray("{\"a\":\"\xc3\xa9\",\"b\":true,\"c\":{\"d\":[1,\"e\"]},\"z\":[\"a\\nb\", \"T\xe1\xba\xadp\"]}"));
        QCOMPARE(readWhole(written)->toVariantMap(), readWhole(document)->toVariantMap());
        // With no lists to put in, "z" is written as the empty placeholder, exactly as the toolkit
        // would write it.
        QCOMPARE(PreferencesFile::compose(values, {}), QJsonDocument(values).toJson(QJsonDocument::Compact));
    }

    void decodeRefusesWhatWasNotKept_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not a list") << QByteArray("\"x\"");
        QTest::newRow("number item") << QByteArray("[1]");
        QTest::newRow("unknown escape") << QByteArray("[\"\\q\"]");
        QTest::newRow("unterminated") << QByteArray("[\"x\"");
        // A complete list comes first, so the decoder must also look past the closing bracket and
        // refuse what follows.
        QTest::newRow("after the end") << QByteArray("[\"x\"] []");
        QTest::newRow("after an empty list") << QByteArray("[] x");
    }

    void decodeRefusesWhatWasNotKept()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!PreferencesFile::ListText(text, 0, text.size()).decode());
    }

    // A sink takes the strings one by one from one buffer: each string is whole whatever came
    // before it (longer, shorter, with escapes), a string the sink keeps stays as it was, and the
    // sink learns the count first.
    void sinkTakesEachStringWhole()
    {
        const QStringList strings{"a rather long first string \u00e9\t", "s", "", "q\"\\", "a longer one than the very first, by far"};
        QJsonObject object;
        object.insert("list", QJsonArray::fromStringList(strings));
        // Longer than the threshold of 16, but a string and not a list, so it has to stay in the
        // rest.
        object.insert("padding", QString(64, u'p'));
        const PreferencesFile::Split split =
            PreferencesFile::split(QJsonDocument(object).toJson(QJsonDocument::Compact), 16);
        QCOMPARE(keptKeys(split), QStringList{"list"});

        struct Sink : PreferencesFile::Utf8ListSink {
            // Starts at -1, as does the byte size, so a sink that is never told either value fails
            // the checks below.
            qsizetype expected = -1;
            qsizetype bytes = -1;
            QStringList read;
            QList<QByteArray> kept; // every other string is kept as handed over
            void expect(qsizetype count, qsizetype size) override
            {
                expected = count;
                bytes = size;
            }
            void take(const QByteArray &utf8) override
            {
                // Tested before the append to read, so the strings at 0, 2 and 4 are kept. The
                // stored QByteArray shares its data with the one handed over, so reusing the
                // buffer must not alter it.
                if (read.size() % 2 == 0)
                    kept.append(utf8);
                read.append(QString::fromUtf8(utf8));
            }
        } sink;
        QVERIFY(split.lists.value("list").decodeUtf8Into(sink));
        QCOMPARE(sink.expected, strings.size());
        qsizetype textBytes = 0;
        for (const QString &string : strings)
            textBytes += string.toUtf8().size();
        // The strings take 74 bytes as UTF-8 (30, 1, 0, 3 and 40). Only a lower bound is required,
        // so a sink may reserve by this size but not take it as exact.
        QVERIFY2(sink.bytes >= textBytes, "the size told is at least what the strings hold");
        QCOMPARE(sink.read, strings);
        QCOMPARE(sink.kept, (QList<QByteArray>{strings.at(0).toUtf8(), strings.at(2).toUtf8(), strings.at(4).toUtf8()}));
    }
};

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(PreferencesFileTest)
#include "PreferencesFileTest.moc"
