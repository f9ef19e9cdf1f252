/*
 * Feeds malformed JSON values and texts to six record readers and checks that they refuse them
 * with a message. The readers sit in one table behind a common signature, so a data row runs
 * against the whole table and a reader added there is covered by the existing rows. The value rows
 * allow one exception, TmdbResult, which accepts objects whose fields are missing or null; the
 * text rows allow none. The last test leaves the table and checks that a group fails when one of
 * its nested files does.
 */
#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"
#include "core/models/PostMeta.h"
#include "core/models/ReadingProgress.h"
#include "core/models/RecentEntry.h"
#include "core/models/TmdbResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <functional>

// Input of any shape makes every reader answer with an error (never a crash, never a partial record).
namespace {

// What is left of a ReadResult once its record type is dropped, so that readers of different
// records fit in one list.
struct Outcome {
    bool ok;
    QString error;
};

// Asks for the error on success too, so error() has to be callable on a result that holds a
// record.
template <typename Record>
Outcome outcomeOf(const ReadResult<Record> &r)
{
    return {r.ok(), r.error()};
}

struct Reader {
    // More than a label: valuesOfAnyShape() picks out "TmdbResult" by it, and textOfAnyShape()
    // expects it inside the error message. It has to be spelled as the reader spells it.
    const char *name;
    std::function<Outcome(const QJsonValue &)> fromJson;
    std::function<Outcome(const QString &)> fromText;
};

const QList<Reader> &readers()
{
    static const QList<Reader> list = {
        {"MediaFile", [](const QJsonValue &v) { return outcomeOf(MediaFile::fromJson(v)); },
         [](const QString &t) { return outcomeOf(MediaFile::fromJsonString(t)); }},
        {"MediaGroup", [](const QJsonValue &v) { return outcomeOf(MediaGroup::fromJson(v)); },
         [](const QString &t) { return outcomeOf(MediaGroup::fromJsonString(t)); }},
        {"PostMeta", [](const QJsonValue &v) { return outcomeOf(PostMeta::fromJson(v)); },
         [](const QString &t) { return outcomeOf(PostMeta::fromJsonString(t)); }},
        {"ReadingProgress", [](const QJsonValue &v) { return outcomeOf(ReadingProgress::fromJson(v)); },
         [](const QString &t) { return outcomeOf(ReadingProgress::fromJsonString(t)); }},
        {"RecentEntry", [](const QJsonValue &v) { return outcomeOf(RecentEntry::fromJson(v)); },
         [](const QString &t) { return outcomeOf(RecentEntry::fromJsonString(t)); }},
        {"TmdbResult", [](const QJsonValue &v) { return outcomeOf(TmdbResult::fromJson(v)); },
         [](const QString &t) { return outcomeOf(TmdbResult::fromJsonString(t)); }},
    };
    return list;
}

// Every key any reader looks at, so that the "every key has the same wrong value" rows reach all fields.
const QStringList kAllKeys = {
    "id", "name", "path", "size", "format", "category", "duration", "addedAt", "serverKey", "coverPath", "title",
    "sourceCode", "folderPath", "backdropPath", "description", "genre", "info", "artist", "publisher", "isMovie",
    "episodeCount", "preloadedEpisodes", "year", "rating", "totalEpisodes", "server", "link_path", "cover", "backdrop",
    "sourceService", "fields", "current", "total", "author", "label", "isTimeBased", "input", "isUrl", "result",
    "credits", "genres", "release_date", "first_air_date", "overview", "vote_average", "poster_path",
    "backdrop_path", "alternatives"};

// The result can be passed back in as the value, which is how the rows below build deeper nesting.
QJsonObject everyKey(const QJsonValue &value)
{
    QJsonObject o;
    for (const QString &k : kAllKeys)
        o.insert(k, value);
    return o;
}

} // namespace

class BadInputTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesOfAnyShape_data()
    {
        QTest::addColumn<QJsonValue>("value");
        // Applies to TmdbResult alone; the other five readers must fail in each row, whatever it
        // says.
        QTest::addColumn<bool>("tmdbReadable"); // the metadata reader tolerates missing fields
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("number") << QJsonValue(42) << false;
        // The string holds text that would parse as an object, but fromJson() must not parse it a
        // second time.
        QTest::newRow("string") << QJsonValue(QStringLiteral("{}")) << false;
        QTest::newRow("bool") << QJsonValue(true) << false;
        // The only element is an object, and a reader must not unwrap it.
        QTest::newRow("array instead of object") << QJsonValue(QJsonArray{QJsonObject{}}) << false;
        QTest::newRow("empty object") << QJsonValue(QJsonObject{}) << true;
        // For TmdbResult null counts as missing, so this row reads like the empty object. The
        // others fail because fields they require are null.
        QTest::newRow("every key null") << QJsonValue(everyKey(QJsonValue::Null)) << true;
        // From here a field is present with a wrong type, which TmdbResult refuses as well: it
        // tolerates what is missing, not what is mistyped.
        QTest::newRow("every key a number") << QJsonValue(everyKey(7)) << false;
        QTest::newRow("every key a real") << QJsonValue(everyKey(-1e308)) << false;
        QTest::newRow("every key text") << QJsonValue(everyKey(QStringLiteral("x"))) << false;
        QTest::newRow("every key true") << QJsonValue(everyKey(true)) << false;
        QTest::newRow("every key a list") << QJsonValue(everyKey(QJsonArray{1, QJsonValue::Null, QJsonObject{}})) << false;
        QTest::newRow("every key an object") << QJsonValue(everyKey(QJsonObject{{"name", QJsonArray{}}})) << false;
        // Three levels: each key holds an object with the full key set, whose values are again
        // such objects, with null at the bottom. It reaches readers that go into nested records.
        QTest::newRow("every key an object of objects") << QJsonValue(everyKey(everyKey(everyKey(QJsonValue::Null)))) << false;
        // The outer object has the single key "result". TmdbResult must accept the nulls inside
        // it, while the other readers miss their required fields.
        QTest::newRow("every result key null") << QJsonValue(QJsonObject{{"result", everyKey(QJsonValue::Null)}}) << true;
    }
    void valuesOfAnyShape()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, tmdbReadable);
        for (const Reader &reader : readers()) {
            const Outcome o = reader.fromJson(value);
            const bool expectOk = tmdbReadable && QLatin1String(reader.name) == QLatin1String("TmdbResult");
            // Compares in both directions, so a reader that accepts a bad value fails here just as
            // one that refuses a readable value does.
            QVERIFY2(o.ok == expectOk, reader.name);
            if (!o.ok)
                QVERIFY2(!o.error.isEmpty(), reader.name);
        }
    }

    void textOfAnyShape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("not JSON") << "hello";
        QTest::newRow("truncated") << "{\"id\":\"a\",\"name\":";
        QTest::newRow("array") << "[1,2,3]";
        QTest::newRow("scalar") << "\"text\"";
        QTest::newRow("null") << "null";
        QTest::newRow("trailing garbage") << "{} x";
        QTest::newRow("invalid UTF-8 and control bytes") << QString::fromLatin1("{\"id\":\"\xff\xfe\x01\"}");
        // The brackets balance, so only the depth is unusual. A reader that recurses once per
        // level has to end in an error rather than run out of stack.
        QTest::newRow("deep nesting") << QString(QStringLiteral("[")).repeated(5000) + QString(QStringLiteral("]")).repeated(5000);
        // 1e400 lies beyond the largest double, about 1.8e308, and the 30-digit total does not fit
        // in 64 bits.
        QTest::newRow("huge numbers") << "{\"size\":1e400,\"current\":-1e400,\"total\":123456789012345678901234567890}";
    }
    void textOfAnyShape()
    {
        QFETCH(QString, text);
        for (const Reader &reader : readers()) {
            const Outcome o = reader.fromText(text);
            // No exception for TmdbResult here, so a row such as "{}", which it would accept, does
            // not belong in this table.
            QVERIFY2(!o.ok, reader.name);
            QVERIFY2(o.error.contains(QLatin1String(reader.name)), qPrintable(o.error));
        }
    }

    void nestedRecordsFailAsAWhole()
    {
        // One bad element of a group's files makes the whole group unreadable.
        const QString good = QStringLiteral("{\"id\":\"f\",\"name\":\"a.mkv\",\"path\":\"/a.mkv\",\"size\":1,\"addedAt\":\"2024-01-01T00:00:00.000\"}");
        // The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the inserted
        // file text would not be taken for a placeholder.
        const QString group = QStringLiteral("{\"id\":\"g\",\"name\":\"G\",\"folderPath\":\"local:G\",\"serverKey\":\"\","
                                             "\"addedAt\":\"2024-01-01T00:00:00.000\",\"preloadedEpisodes\":[%1,%2]}");
        // The control: with two good files the group reads, so the failures below come from the
        // second element and not from the group's own fields.
        QVERIFY(MediaGroup::fromJsonString(group.arg(good, good)).ok());
        QVERIFY(!MediaGroup::fromJsonString(group.arg(good, QStringLiteral("null"))).ok());
        QVERIFY(!MediaGroup::fromJsonString(group.arg(good, QStringLiteral("[]"))).ok());
        // Only the type of size changes, from 1 to "1". The copy is needed because replace() edits
        // the string in place and good must stay as it is.
        QVERIFY(!MediaGroup::fromJsonString(group.arg(good, QString(good).replace(QLatin1String("\"size\":1"), QLatin1String("\"size\":\"1\"")))).ok());
    }
};

QTEST_GUILESS_MAIN(BadInputTest)
#include "BadInputTest.moc"
