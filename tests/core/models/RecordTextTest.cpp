// Films and series read straight from their stored text must read exactly as QJsonDocument reads
// them: the same record, or the same reason for dropping it. Each row is one text; its columns say
// whether it is a readable film and a readable series, and whether the text reader takes it on
// itself (stored records must be, or start-up loses its speed) or leaves it to QJsonDocument.

#include "RecordFixtures.h"

#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"
#include "core/models/RecordJson.h"
#include "core/utils/JsonText.h"

#include <QtTest>

using namespace RecordFixtures;

namespace {

// A text that is both a film and a series (each skips the other's keys), with `extra` members
// after the required ones, so that a repeated key in `extra` comes last.
QByteArray record(const QByteArray &extra = {})
{
    // The path and size are there for the film, the folderPath for the series. `extra` is pasted
    // in raw after a comma, so it has to be written as finished members; a row can break the
    // syntax on purpose this way.
    return "{\"id\":\"x\",\"name\":\"n\",\"path\":\"/p\",\"size\":1,\"folderPath\":\"/f\",\"serverKey\":\"\","
           "\"addedAt\":\"2024-05-01T20:15:03.250\""
        + (extra.isEmpty() ? QByteArray() : "," + extra) + "}";
}

QByteArray nested(int depth)
{
    // nested(2) gives [[]]: lists inside lists with nothing at the centre.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Reads the same bytes with the direct reader and with the one going through QJsonDocument, then
// compares error, outcome and the record written back as text. The expected outcome is checked as
// well, so the two cannot pass by agreeing on a wrong answer. A failed QCOMPARE returns from this
// function only, so the calling slot still goes on to its next comparison.
template <typename Record>
void compareReaders(const QByteArray &text, const char *recordName, bool expectedOk)
{
    const ReadResult<Record> direct = Record::fromJsonUtf8(text);
    const ReadResult<Record> reference = RecordJson::fromUtf8TextViaDocument<Record>(text, recordName);
    QCOMPARE(direct.error(), reference.error());
    QCOMPARE(direct.ok(), reference.ok());
    QVERIFY2(direct.ok() == expectedOk, qPrintable(recordName + (QStringLiteral(": ") + direct.error())));
    if (direct.ok())
        QCOMPARE(direct->toJsonString(), reference->toJsonString());
}

} // namespace

class RecordTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The columns are independent. Readable but not taken means that the fallback to QJsonDocument
    // has to deliver the record; taken but not readable means that the JSON is well formed and a
    // field is wrong or missing.
    void readsAsQJsonDocumentDoes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("film");
        QTest::addColumn<bool>("series");
        QTest::addColumn<bool>("taken");

        // The quotes, the backslash and the Vietnamese letters make the stored text contain both
        // escapes and multi-byte characters.
        MediaFile fullFile = minimalFile(QStringLiteral("/home/u/Documents/Ciravo/Tập 1 \"x\"\\y.mkv"));
        // 5400000000 microseconds are 5400 seconds, or 90 minutes, a value too large for 32 bits.
        fullFile.duration = std::chrono::microseconds(5400000000);
        fullFile.serverKey = QString();
        fullFile.coverPath = QStringLiteral("https://img.example.test/c.jpg");
        fullFile.title = QStringLiteral("Tập 1\n\t😀");
        fullFile.sourceCode = QStringLiteral("X1");
        MediaGroup series;
        series.id = QStringLiteral("g");
        series.name = QStringLiteral("Hậu Duệ");
        series.folderPath = QStringLiteral("/srv/Show");
        series.genre = QStringList{QStringLiteral("Tâm lý")};
        series.artist = QStringList{QStringLiteral("A"), QStringLiteral("B")};
        series.addedAt = sampleTime();
        series.preloadedEpisodes = QList<MediaFile>{fullFile, minimalFile()};
        series.year = 2016;
        series.rating = 8.7;
        // A stored film lacks what a series requires and the reverse, so each reads as one kind
        // only. Both must be taken by the text reader.
        QTest::newRow("a stored film") << fullFile.toJsonString().toUtf8() << true << false << true;
        QTest::newRow("a stored series") << series.toJsonString().toUtf8() << false << true << true;

        QTest::newRow("plain") << record() << true << true << true;
        // The replacements change separators only, because no value in record() has a comma or
        // colon next to a quote.
        QTest::newRow("whitespace between tokens")
            << (" \r\n\t" + record().replace(",\"", " ,\n \"").replace("\":", "\"\t: ") + "\n ") << true << true << true;
        QTest::newRow("two-character escapes") << record("\"name\":\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"") << true << true << true;
        // The name reads as x'U: the backslash is dropped and the character after it is kept.
        QTest::newRow("unknown escapes stand for themselves") << record("\"name\":\"\\x\\'\\U\"") << true << true << true;
        QTest::newRow("surrogate pair") << record("\"name\":\"\\ud83d\\ude00\"") << true << true << true;
        QTest::newRow("lone and reversed surrogates") << record("\"name\":\"\\uD800x\\ude00\\ud83d\"") << true << true << true;
        QTest::newRow("escaped NUL") << record("\"name\":\"a\\u0000b\"") << true << true << true;
        // The literal is split after \x01 because c is a hex digit and would otherwise become part
        // of that escape.
        QTest::newRow("raw control characters") << record("\"name\":\"a\tb\x01" "c\"") << true << true << true;
        // The name has characters of two, three, one and four bytes, in that order.
        QTest::newRow("UTF-8 of every length") << record("\"name\":\"\xc3\xa9\xe1\xba\xadp\xf0\x9f\x98\x80\"") << true << true << true;
        QTest::newRow("noncharacter") << record("\"name\":\"\xef\xbf\xbe\"") << true << true << true;
        QTest::newRow("byte order mark inside a string") << record("\"name\":\"x\xef\xbb\xbf\"") << true << true << true;
        // The escaped mark becomes part of the key, which is then not "name". Its value 1 is
        // skipped and does not clash with the string that a name must be.
        QTest::newRow("escaped byte order mark opening a key") << record("\"\\ufeffname\":1") << true << true << true;
        QTest::newRow("escaped byte order mark opening a string") << record("\"name\":\"\\ufeffx\"") << true << true << true;

        // Malformed UTF-8 makes the whole text unreadable for both kinds. The next rows cover a
        // slash written in two bytes, a surrogate written as three bytes, and a three-byte
        // character missing its last byte.
        QTest::newRow("invalid UTF-8") << record("\"name\":\"a\xff\"") << false << false << false;
        QTest::newRow("overlong UTF-8") << record("\"name\":\"\xc0\xaf\"") << false << false << false;
        QTest::newRow("UTF-8 of a surrogate") << record("\"name\":\"\xed\xa0\x80\"") << false << false << false;
        QTest::newRow("UTF-8 cut short") << record("\"name\":\"\xe1\xba\"") << false << false << false;
        // Skipping an unknown key does not excuse its bytes from being checked.
        QTest::newRow("invalid UTF-8 in an unknown key") << record("\"\xfe\":1") << false << false << false;
        // QJsonDocument accepts this odd escape, so the text reader has to step aside and must not
        // report an error of its own.
        QTest::newRow("escape of a non-ASCII byte") << record("\"name\":\"\\\xc3\"") << true << true << false;
        QTest::newRow("short \\u escape") << record("\"name\":\"\\u12\"") << false << false << false;
        // A raw byte order mark at the start of a string, a key or the text is left to
        // QJsonDocument. The same character further into a string, or written as an escape, is
        // handled directly.
        QTest::newRow("byte order mark opening a string") << record("\"name\":\"\xef\xbb\xbfx\"") << true << true << false;
        QTest::newRow("byte order mark in a key") << record("\"\xef\xbb\xbfname\":\"y\"") << true << true << false;
        QTest::newRow("byte order mark opening the text") << ("\xef\xbb\xbf" + record()) << true << true << false;

        QTest::newRow("repeated key: the last counts") << record("\"name\":\"last\"") << true << true << true;
        QTest::newRow("repeated key written with an escape") << record("\"n\\u0061me\":\"last\"") << true << true << true;
        // The first size is good and the last is not, so the film fails. A reader that stopped at
        // the first match would wrongly accept it. The series never looks at size.
        QTest::newRow("repeated key of a wrong type last") << record("\"size\":\"1\"") << false << true << true;
        // The reverse case: a wrong value must not cause a failure before the rest has been seen.
        // chopped(1) removes the closing brace so that a second size can follow.
        QTest::newRow("repeated key of a right type last") << (record().replace("\"size\":1", "\"size\":\"1\"") .chopped(1) + ",\"size\":2}") << true << true << true;

        // 2^53 is 9007199254740992, and the next integer has no exact double. Passing the size
        // through a double would change it.
        QTest::newRow("integer above 2^53") << record("\"size\":9007199254740993,\"totalEpisodes\":7") << true << true << true;
        QTest::newRow("largest integers") << record("\"size\":9223372036854775807,\"duration\":-9223372036854775808") << true << true << true;
        // This is 2^63, one more than the largest signed 64-bit integer. The JSON is still well
        // formed, so only the film, which needs size, fails.
        QTest::newRow("integer beyond 64 bits") << record("\"size\":9223372036854775808") << false << true << true;
        // The decimal point makes this a real that a double cannot hold exactly, so both readers
        // have to round it the same way.
        QTest::newRow("real above 2^53 with a fraction of zeros") << record("\"size\":9007199254740993.00") << true << true << true;
        // The nearest double is 2^63, just out of range, although the digits as written would fit.
        // The negative limit in the next row is exact as a double and does fit.
        QTest::newRow("2^63 written as a real") << record("\"size\":9223372036854775807.0") << false << true << true;
        QTest::newRow("-2^63 written as a real") << record("\"size\":-9223372036854775808.0") << true << true << true;
        // A real without a fraction is fine for an integer field: 1e3 gives 1000 and 2.016E3 gives
        // 2016.
        QTest::newRow("whole reals") << record("\"size\":1.0,\"duration\":1e3,\"year\":2.016E3,\"episodeCount\":-0.0") << true << true << true;
        // The JSON standard does not allow 1. or .5, but QJsonDocument reads them, so the text
        // reader has to as well.
        QTest::newRow("numbers QJsonDocument allows") << record("\"size\":-0,\"duration\":1.,\"rating\":.5") << true << true << true;
        QTest::newRow("real with a fraction") << record("\"size\":1.5") << false << true << true;
        QTest::newRow("rating of negative zero") << record("\"rating\":-0.0") << true << true << true;
        // 2147483648 is one above the int limit. The film does not read episodeCount and is
        // unaffected.
        QTest::newRow("int field beyond int") << record("\"episodeCount\":2147483648") << true << false << true;
        // Doubles end near 1.8e308. An overflowing number makes the whole text unreadable, so the
        // film fails too, although rating is not one of its fields; the same goes for a number
        // that is too small.
        QTest::newRow("number too large for a double") << record("\"rating\":1e400") << false << false << false;
        QTest::newRow("number too small for a double") << record("\"rating\":1e-400") << false << false << false;
        QTest::newRow("leading zero") << record("\"size\":01") << false << false << false;
        QTest::newRow("plus sign") << record("\"size\":+1") << false << false << false;
        QTest::newRow("exponent without digits") << record("\"size\":1e") << false << false << false;
        QTest::newRow("minus alone") << record("\"size\":-") << false << false << false;

        // The series fails here because serverKey is required there, while a film may have it
        // null. The next row leaves serverKey out, and both kinds are readable.
        QTest::newRow("null optional fields")
            << record("\"duration\":null,\"title\":null,\"coverPath\":null,\"serverKey\":null,\"year\":null,"
                      "\"rating\":null,\"isMovie\":null,\"artist\":null,\"preloadedEpisodes\":null,\"genre\":null")
            << true << false << true;
        QTest::newRow("null optional series fields")
            << record("\"year\":null,\"rating\":null,\"isMovie\":null,\"artist\":null,\"preloadedEpisodes\":null,\"genre\":null")
            << true << true << true;
        // Null stands for a missing value, which a required field does not permit. The JSON itself
        // is fine, so the text is still taken.
        QTest::newRow("null required field") << record("\"name\":null") << false << false << true;
        QTest::newRow("string where a number goes") << record("\"duration\":\"5\"") << false << true << true;
        QTest::newRow("number where a string goes") << record("\"title\":1") << false << true << true;
        QTest::newRow("date of a wrong type") << record("\"addedAt\":20240501") << false << false << true;
        QTest::newRow("date that is no date") << record("\"addedAt\":\"yesterday\"") << false << false << true;
        QTest::newRow("flag of a wrong type") << record("\"isMovie\":\"true\"") << true << false << true;
        QTest::newRow("artist not a list") << record("\"artist\":\"A\"") << true << false << true;
        QTest::newRow("episodes not a list") << record("\"preloadedEpisodes\":{}") << true << false << true;
        // The film skips preloadedEpisodes whatever is in it, so nested lists, objects and escapes
        // must be stepped over correctly to reach the end of the text.
        QTest::newRow("episode not an object") << record("\"preloadedEpisodes\":[[1,{\"a\":\"\\u00e9\"}]]") << true << false << true;
        // The inner record repeats size with a wrong type, which spoils the episode and with it
        // the series.
        QTest::newRow("episode of a wrong field") << record("\"preloadedEpisodes\":[" + record("\"size\":true") + "]") << true << false << true;
        QTest::newRow("episodes with repeated keys") << record("\"preloadedEpisodes\":[" + record("\"name\":\"e\"") + "]") << true << true << true;
        // Elements that are not strings are turned into text and must match what QJsonDocument
        // holds. It keeps the last of the two b members and sorts the keys, so a comes before b.
        QTest::newRow("genre of values of every type")
            << record("\"genre\":[\"a\",1,1.0,1e3,-0,1.5,9007199254740993,true,null,{\"b\":1,\"b\":2,\"a\":[]},[1,\"\\ud800\"]]")
            << true << true << true;
        QTest::newRow("genre not a list is ignored") << record("\"genre\":{\"a\":1}") << true << true << true;
        // Unlike a wrong size, a format or category of the wrong type does not make the film
        // unreadable.
        QTest::newRow("format and category of other types") << record("\"format\":5,\"category\":[\"movie\"]") << true << true << true;
        QTest::newRow("unknown keys of every type")
            << record("\"x\":{\"y\":[1,{\"z\":null}],\"w\":\"\\u20ac\"},\"q\":[],\"r\":false,\"s\":-1.5e-3,\"\":{}")
            << true << true << true;

        // From here on the text as a whole is broken or is not an object, so neither reader gives
        // a record and the text is never taken.
        QTest::newRow("empty text") << QByteArray() << false << false << false;
        QTest::newRow("only whitespace") << QByteArray(" \n") << false << false << false;
        QTest::newRow("top-level list") << ("[" + record() + "]") << false << false << false;
        QTest::newRow("top-level string") << QByteArray("\"x\"") << false << false << false;
        QTest::newRow("truncated") << record().chopped(1) << false << false << false;
        QTest::newRow("truncated inside a string") << record().left(20) << false << false << false;
        QTest::newRow("trailing garbage") << (record() + " x") << false << false << false;
        // The NUL is added by length, because appending the literal "\0" would add nothing.
        QTest::newRow("trailing NUL") << (record() + QByteArray(1, '\0')) << false << false << false;
        QTest::newRow("a second object") << (record() + "{}") << false << false << false;
        QTest::newRow("trailing comma") << record("\"a\":1,") << false << false << false;
        QTest::newRow("missing colon") << record("\"a\" 1") << false << false << false;
        QTest::newRow("misspelt literal") << record("\"isMovie\":tru") << false << false << false;
        // C's isspace() counts a vertical tab as whitespace, but JSON does not.
        QTest::newRow("vertical tab is no whitespace") << ("\v" + record()) << false << false << false;
        // A hundred levels are too deep for the text reader but not for QJsonDocument, so the
        // record must still arrive through the fallback. At 1100 levels QJsonDocument gives up as
        // well.
        QTest::newRow("nesting the text reader leaves to QJsonDocument") << record("\"a\":" + nested(100)) << true << true << false;
        QTest::newRow("nesting QJsonDocument refuses") << record("\"a\":" + nested(1100)) << false << false << false;
    }

    void readsAsQJsonDocumentDoes()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, film);
        QFETCH(bool, series);
        QFETCH(bool, taken);
        // Comes first, because a text that silently moved to the fallback would still pass both
        // comparisons below and only be slower.
        QCOMPARE(JsonTextDocument(text).isObject(), taken);
        compareReaders<MediaFile>(text, "MediaFile", film);
        compareReaders<MediaGroup>(text, "MediaGroup", series);
    }

    // What the readers agree on, spelled out for the cases where agreeing on something else would be
    // easy: the last of repeated keys, surrogates kept as they are, integers held exactly.
    void valuesAreTheOnesQJsonDocumentKeeps()
    {
        // The name appears twice with size in between, so the second one has to replace the first
        // without disturbing the other field.
        const auto file = MediaFile::fromJsonUtf8(
            record("\"name\":\"\\ud800\\ud83d\\ude00\",\"size\":9007199254740993,\"name\":\"a\\u0000\\ude00\""));
        QVERIFY2(file.ok(), qPrintable(file.error()));
        QCOMPARE(file->name, QStringLiteral("a") + QChar(0) + QChar(0xDE00));
        QCOMPARE(file->size, Q_INT64_C(9007199254740993));

        const auto group = MediaGroup::fromJsonUtf8(record("\"genre\":[1.0,1e3,1.5,{\"b\":1,\"b\":2}],\"rating\":-0.0"));
        QVERIFY2(group.ok(), qPrintable(group.error()));
        // Whole reals become integers before they are turned into text, so 1.0 gives "1" and 1e3
        // gives "1000", while 1.5 stays as it is. Of the repeated b only the last value is left.
        QCOMPARE(group->genre, QStringList({QStringLiteral("1"), QStringLiteral("1000"), QStringLiteral("1.5"),
                                            QStringLiteral("{\"b\":2}")}));
        // QJsonDocument holds a whole real as an integer, so -0.0 loses its sign.
        QVERIFY(group->rating && *group->rating == 0 && !std::signbit(*group->rating));
    }
};

// Reading text needs no window system, so a core application is enough.
QTEST_GUILESS_MAIN(RecordTextTest)
#include "RecordTextTest.moc"
