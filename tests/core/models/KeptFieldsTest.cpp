// Films and series keep what their stored form held that this version does not understand (fields
// a newer version added, enumeration values it does not know) and write it back as it came, through
// both readers: the stored text straight and a parsed JSON value (the cloud copy, backups).

#include "RecordFixtures.h"

#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"
#include "core/models/RecordJson.h"

#include <QtTest>

using namespace RecordFixtures;

namespace {

// Members without braces, so that a row can append its own. Format and category are left out on
// purpose: a row that adds them would otherwise repeat a key.
const QByteArray kFilm = "\"id\":\"f1\",\"name\":\"Film.mkv\",\"path\":\"/v/Film.mkv\",\"size\":1234,"
                         "\"addedAt\":\"2024-05-01T20:15:03.250\"";
const QByteArray kSeries = "\"id\":\"g1\",\"name\":\"Show\",\"folderPath\":\"/v/Show\",\"serverKey\":\"\","
                           "\"addedAt\":\"2024-05-01T20:15:03.250\"";

QByteArray object(const QByteArray &members)
{
    return '{' + members + '}';
}

// A failed read gives an empty object and logs its error. compareRoundTrip() has already made sure
// the original is not empty, so the comparison there still fails.
template <typename Record>
QJsonObject writtenBack(const ReadResult<Record> &read)
{
    if (!read)
        qWarning().noquote() << read.error();
    return read ? parseObject(read->toJsonString()) : QJsonObject{};
}

// The object each reader's record writes, beside the object it was read from.
template <typename Record>
void compareRoundTrip(const QByteArray &text)
{
    // Parsed without the readers, so the expected value does not depend on the code under test. A
    // typing error in a row's text gives an empty object, which the next check catches before two
    // empty objects could compare as equal.
    const QJsonObject original = QJsonDocument::fromJson(text).object();
    QVERIFY2(!original.isEmpty(), text.constData());
    // One record is read straight from the bytes, the other from the parsed value. They are
    // compared with the original separately, so a failure tells which reader lost something.
    const QJsonObject direct = writtenBack(Record::fromJsonUtf8(text));
    const QJsonObject parsed = writtenBack(Record::fromJson(QJsonValue(original)));
    // Both sides are QJsonObjects, which hold their keys sorted, so the order in which the writer
    // puts the fields does not count here.
    QCOMPARE(compact(direct), compact(original));
    QCOMPARE(compact(parsed), compact(original));
}

} // namespace

class KeptFieldsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyFieldIsWrittenBackAsItCame_data()
    {
        // Chooses the record type that reads the text: true for MediaGroup, false for MediaFile.
        QTest::addColumn<bool>("series");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("a film of this version") << false << object(kFilm + ",\"format\":\"mkv\",\"category\":\"tvSeries\"");
        QTest::newRow("a series of this version")
            << true << object(kSeries + ",\"genre\":[\"Drama\"],\"isMovie\":true,\"year\":2024,\"rating\":8.5");
        QTest::newRow("unknown fields") << false
                                        << object(kFilm + ",\"format\":\"mkv\",\"category\":\"movie\","
                                                          "\"hdrProfile\":\"dolby-vision\",\"watchedBy\":[\"dev-a\",\"dev-b\"]");
        QTest::newRow("unknown format") << false << object(kFilm + ",\"format\":\"webm\",\"category\":\"movie\"");
        QTest::newRow("unknown category") << false << object(kFilm + ",\"format\":\"mp4\",\"category\":\"documentary\"");
        // Values of a wrong type are kept like unknown names: the 7 comes back as a number, and
        // the null is written as null instead of being left out.
        QTest::newRow("format of another type") << false << object(kFilm + ",\"format\":7,\"category\":null");
        // Kept values have to survive at any depth and of any JSON type: a fraction, false, null,
        // an empty list, escaped quotes and a line break, and a character that takes two UTF-16
        // units.
        QTest::newRow("nested unknown values")
            << false
            << object(kFilm + ",\"format\":\"mkv\",\"category\":\"movie\",\"watchedBy\":{\"dev-a\":{\"at\":\"2026-01-02T03:04:05Z\","
                              "\"seconds\":12.5,\"done\":false,\"marks\":[1,null,\"x\",{\"k\":[]}]}},\"z\":\"\\\"quoted\\\"\\n😀\"");
        // Unknown fields sit on two levels. The series keeps hdrProfile while its episode keeps
        // watchedBy and its own unknown format and category, so neither level may swallow or drop
        // what belongs to the other.
        QTest::newRow("unknown fields of a series and of its episodes")
            << true
            << object(kSeries + ",\"hdrProfile\":\"hdr10\",\"preloadedEpisodes\":[{" + kFilm
                      + ",\"format\":\"av1\",\"category\":\"short\",\"watchedBy\":[\"dev-a\"]}],\"rating\":7.25");
        // A genre given as text does not make the series unreadable; it is kept and written back
        // as text, not turned into a list.
        QTest::newRow("a genre that is not a list") << true << object(kSeries + ",\"genre\":\"Drama\"");
    }

    void everyFieldIsWrittenBackAsItCame()
    {
        QFETCH(bool, series);
        QFETCH(QByteArray, text);
        if (series)
            compareRoundTrip<MediaGroup>(text);
        else
            compareRoundTrip<MediaFile>(text);
    }

    // The interface shows what it does not know as the default; a value set later replaces what
    // was kept.
    void unknownValuesShowAsTheDefault()
    {
        // The unknown names are not an error: the read succeeds and the fields hold the defaults,
        // although the stored names are still kept for writing.
        const auto file = MediaFile::fromJsonUtf8(object(kFilm + ",\"format\":\"webm\",\"category\":\"documentary\""));
        QVERIFY2(file, qPrintable(file.error()));
        QCOMPARE(file->format, FileFormat::mp4);
        QCOMPARE(file->category, FileCategory::movie);

        // The copy takes the kept "webm" and "documentary" along. Once the fields are set to known
        // values, the writer must prefer those, or the user's change would be lost at the next
        // save.
        MediaFile changed = *file;
        changed.format = FileFormat::mkv;
        changed.category = FileCategory::tvSeries;
        const QJsonObject written = parseObject(changed.toJsonString());
        QCOMPARE(written.value(QStringLiteral("format")).toString(), QStringLiteral("mkv"));
        QCOMPARE(written.value(QStringLiteral("category")).toString(), QStringLiteral("tvSeries"));

        // The text "Drama" shows as an empty genre list. A list given through copyWith() then has
        // to replace the kept text, not be hidden by it.
        const auto group = MediaGroup::fromJsonUtf8(object(kSeries + ",\"genre\":\"Drama\""));
        QVERIFY2(group, qPrintable(group.error()));
        QVERIFY(group->genre.isEmpty());
        MediaGroup::Changes changes;
        changes.genre = QStringList{QStringLiteral("Hài")};
        const MediaGroup regenred = group->copyWith(changes);
        QCOMPARE(parseObject(regenred.toJsonString()).value(QStringLiteral("genre")).toArray(),
                 QJsonArray{QStringLiteral("Hài")});
    }

    // Records of this version, every field set, read and write exactly as they did and keep
    // nothing: each field the writer writes is one the reader knows.
    void aRecordOfThisVersionKeepsNothing()
    {
        // A new field of either record should be set here too: that is what reveals a field the
        // writer knows and the reader does not.
        MediaFile file = minimalFile();
        // 5,400,000,000 microseconds are 90 minutes, a count that no longer fits in 32 bits.
        file.duration = std::chrono::microseconds(5400000000);
        file.serverKey = QStringLiteral("s1");
        file.coverPath = QStringLiteral("https://img.example.test/c.jpg");
        file.title = QStringLiteral("Tập 1");
        file.sourceCode = QStringLiteral("X1");
        MediaGroup group;
        group.id = QStringLiteral("g");
        group.name = QStringLiteral("Show");
        group.folderPath = QStringLiteral("/srv/Show");
        group.serverKey = QStringLiteral("s1");
        group.coverPath = QStringLiteral("c");
        group.backdropPath = QStringLiteral("b");
        group.description = QStringLiteral("d");
        group.genre = QStringList{QStringLiteral("Drama")};
        group.info = QStringLiteral("i");
        group.artist = QStringList{QStringLiteral("A")};
        group.publisher = QStringLiteral("p");
        group.isMovie = true;
        group.addedAt = sampleTime();
        group.episodeCount = 1;
        // The episode is the fully set film from above, so its fields are checked inside a group
        // as well.
        group.preloadedEpisodes = QList<MediaFile>{file};
        group.sourceCode = QStringLiteral("X2");
        group.year = 2024;
        group.rating = 8.5;
        group.totalEpisodes = 12;

        const auto fileBack = MediaFile::fromJsonString(file.toJsonString());
        QVERIFY2(fileBack, qPrintable(fileBack.error()));
        // A field that is written but unknown to the reader would land in kept. The text would
        // still come back the same, so comparing texts alone would not show it.
        QVERIFY(fileBack->kept.isEmpty());
        QCOMPARE(fileBack->toJsonString(), file.toJsonString());
        QCOMPARE(MediaFile::fromJson(QJsonValue(file.toJson()))->toJsonString(), file.toJsonString());
        const auto groupBack = MediaGroup::fromJsonString(group.toJsonString());
        QVERIFY2(groupBack, qPrintable(groupBack.error()));
        QVERIFY(groupBack->kept.isEmpty());
        // first() needs a list that is not empty; the single episode set above provides it.
        QVERIFY(groupBack->preloadedEpisodes->first().kept.isEmpty());
        QCOMPARE(groupBack->toJsonString(), group.toJsonString());
        QCOMPARE(MediaGroup::fromJson(QJsonValue(group.toJson()))->toJsonString(), group.toJsonString());
    }
};

QTEST_APPLESS_MAIN(KeptFieldsTest)
#include "KeptFieldsTest.moc"
