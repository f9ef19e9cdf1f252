/*
 * Checks how a TMDB response is turned into a result with its alternatives. Details are read from
 * the "result" object when there is one, otherwise from the outer object, while alternatives sit
 * beside "result". The tests separate two policies: lists are read leniently, with unusable
 * entries or containers skipped, whereas a scalar of the wrong type makes the whole read fail.
 * Further tables cover the fallbacks from title to name and from release date to first air date,
 * and the limit on cast names.
 */
#include "RecordFixtures.h"

#include "core/models/TmdbResult.h"

#include <QtTest>

using namespace RecordFixtures;

namespace {
// Builds a list of objects with a "name" key. Genres have the same shape, so the list serves for
// them too.
QJsonArray castOf(int count, bool withBlanks)
{
    QJsonArray cast;
    for (int i = 0; i < count; ++i) {
        // Puts a nameless entry before every third actor, alternating null and empty text: i = 0
        // gives null, 3 gives "", 6 gives null, 9 gives "". With a count of 25 that is 9 blanks
        // and 25 actors, 34 entries.
        if (withBlanks && i % 3 == 0)
            cast.append(QJsonObject{{QStringLiteral("name"), i % 2 ? QJsonValue(QString()) : QJsonValue(QJsonValue::Null)}});
        cast.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Actor %1").arg(i)}});
    }
    return cast;
}

// Holds no size segment; the URL methods insert one, such as /w780, between this base and the
// stored path.
const QString kBase = QStringLiteral("https://images.example.test/t/p");
} // namespace

class TmdbResultTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void detailsFromResultObject()
    {
        // Mixes usable and unusable list entries on purpose: plain text, a number, an empty name,
        // a null name and an object without a name. They must drop out without disturbing the
        // order of the rest.
        const auto r = TmdbResult::fromJsonString(QStringLiteral(
            "{\"result\":{\"id\":1396,\"name\":\"Breaking Bad\",\"overview\":\"o\",\"first_air_date\":\"2008-01-20\","
            "\"vote_average\":9,\"poster_path\":\"/p.jpg\",\"backdrop_path\":\"/b.jpg\","
            "\"genres\":[{\"name\":\"Drama\"},\"junk\",{\"name\":\"\"},{\"id\":1},{\"name\":\"Crime\"}],"
            "\"credits\":{\"cast\":[{\"name\":\"Bryan\"},7,{\"name\":null},{\"name\":\"Aaron\"}]}},"
            "\"alternatives\":[{\"title\":\"El Camino\",\"release_date\":\"2019-10-11\",\"poster_path\":\"/e.jpg\",\"id\":null},"
            "\"skip me\",{\"name\":\"Better Call Saul\",\"first_air_date\":null,\"vote_average\":8.5,\"id\":60059}]}"));
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r->id, std::optional<qint64>(1396));
        QCOMPARE(r->title, QStringLiteral("Breaking Bad"));
        QCOMPARE(r->overview, std::optional<QString>(QStringLiteral("o")));
        // The year is text, the first four characters of "2008-01-20".
        QCOMPARE(r->year, std::optional<QString>(QStringLiteral("2008")));
        // The JSON holds the whole number 9, which must still read as a double.
        QCOMPARE(r->voteAverage, std::optional<double>(9.0));
        QCOMPARE(r->genres, (QStringList{QStringLiteral("Drama"), QStringLiteral("Crime")}));
        QCOMPARE(r->cast, (QStringList{QStringLiteral("Bryan"), QStringLiteral("Aaron")}));
        // Posters and backdrops use different widths, w780 and w1280. The stored path already
        // starts with a slash, so none is added after the size.
        QCOMPARE(r->posterUrl(kBase), std::optional<QString>(kBase + QStringLiteral("/w780/p.jpg")));
        QCOMPARE(r->backdropUrl(kBase), std::optional<QString>(kBase + QStringLiteral("/w1280/b.jpg")));

        // Three entries are given, but the plain text "skip me" is dropped, so the second object
        // ends up at index 1.
        QCOMPARE(r->alternatives.size(), 2);
        const TmdbAlternative &camino = r->alternatives.at(0);
        QCOMPARE(camino.title, QStringLiteral("El Camino"));
        QCOMPARE(camino.year, std::optional<QString>(QStringLiteral("2019")));
        // An alternative offers its poster in two sizes from one stored path: w185 for the
        // thumbnail and w780 for the full poster.
        QCOMPARE(camino.posterThumbUrl(kBase), std::optional<QString>(kBase + QStringLiteral("/w185/e.jpg")));
        QCOMPARE(camino.posterUrl(kBase), std::optional<QString>(kBase + QStringLiteral("/w780/e.jpg")));
        // Without a stored path there is no URL at all, not the base with a size appended.
        QCOMPARE(camino.backdropUrl(kBase), std::nullopt);
        const TmdbAlternative &saul = r->alternatives.at(1);
        // This entry has no title key, so its name is used; its null first air date gives no year
        // instead of an error.
        QCOMPARE(saul.title, QStringLiteral("Better Call Saul"));
        QCOMPARE(saul.year, std::nullopt);
        QCOMPARE(saul.voteAverage, std::optional<double>(8.5));
        QCOMPARE(saul.posterThumbUrl(kBase), std::nullopt);
    }

    void detailsFromTheObjectItself()
    {
        // A "result" that is not an object is ignored, and the details are read from the outer
        // object instead of failing.
        const auto r = TmdbResult::fromJson(QJsonObject{{QStringLiteral("title"), QStringLiteral("Film")},
                                                        {QStringLiteral("result"), QStringLiteral("not an object")}});
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r->title, QStringLiteral("Film"));
        // Missing optional values stay unset, and a URL built from a missing path is unset too.
        QVERIFY(!r->id && !r->year && !r->posterUrl(kBase));
        QVERIFY(r->cast.isEmpty() && r->genres.isEmpty() && r->alternatives.isEmpty());
    }

    void title_data()
    {
        QTest::addColumn<QJsonObject>("details");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("expected");
        const QString t = QStringLiteral("title"), n = QStringLiteral("name");
        QTest::newRow("title") << QJsonObject{{t, QStringLiteral("T")}, {n, QStringLiteral("N")}} << true << "T";
        // Null counts as absent, so the search moves on to name.
        QTest::newRow("null title falls to name") << QJsonObject{{t, QJsonValue::Null}, {n, QStringLiteral("N")}} << true << "N";
        // Having neither key is not an error; the title is then an empty string.
        QTest::newRow("neither") << QJsonObject{} << true << "";
        // A present value of the wrong type fails, in contrast to null, which is passed over.
        QTest::newRow("title number") << QJsonObject{{t, 5}} << false << "";
        QTest::newRow("name list") << QJsonObject{{n, QJsonArray{}}} << false << "";
    }
    void title()
    {
        QFETCH(QJsonObject, details);
        QFETCH(bool, readable);
        const auto r = TmdbResult::fromJson(details);
        QCOMPARE(r.ok(), readable);
        // The title is read only when parsing succeeded; a failed result holds no record to
        // dereference.
        if (readable)
            QTEST(r->title, "expected");
    }

    void year_data()
    {
        QTest::addColumn<QJsonValue>("releaseDate");
        QTest::addColumn<QJsonValue>("firstAirDate");
        QTest::addColumn<QString>("expected"); // empty: no year
        // Undefined means the key is left out, while Null is stored as a JSON null. Both must lead
        // to the first air date.
        const QJsonValue absent(QJsonValue::Undefined), null(QJsonValue::Null);
        QTest::newRow("release date") << QJsonValue(QStringLiteral("1999-03-31")) << absent << "1999";
        QTest::newRow("null release date, first air date") << null << QJsonValue(QStringLiteral("2008-01-20")) << "2008";
        QTest::newRow("absent release date, first air date") << absent << QJsonValue(QStringLiteral("2008-01-20")) << "2008";
        // An empty release date is taken and is too short: the first air date is not consulted.
        QTest::newRow("empty release date") << QJsonValue(QString()) << QJsonValue(QStringLiteral("2008-01-20")) << "";
        // Fewer than four characters give no year, so "199" yields none, while "2001" in the next
        // row is just long enough.
        QTest::newRow("three characters") << QJsonValue(QStringLiteral("199")) << absent << "";
        QTest::newRow("exactly four") << QJsonValue(QStringLiteral("2001")) << absent << "2001";
        QTest::newRow("both null") << null << null << "";
    }
    void year()
    {
        QFETCH(QJsonValue, releaseDate);
        QFETCH(QJsonValue, firstAirDate);
        QFETCH(QString, expected);
        QJsonObject details{{QStringLiteral("title"), QStringLiteral("X")}};
        // Adds the key only for real values, so that an absent date is tested as a missing key.
        if (!releaseDate.isUndefined())
            details.insert(QLatin1String("release_date"), releaseDate);
        if (!firstAirDate.isUndefined())
            details.insert(QLatin1String("first_air_date"), firstAirDate);
        const auto r = TmdbResult::fromJson(details);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        // An empty expected text stands for nullopt, so the test tells no year apart from an empty
        // year.
        QCOMPARE(r->year, expected.isEmpty() ? std::nullopt : std::optional<QString>(expected));
    }

    void castKeepsFirstTenNonEmptyNames()
    {
        // The cast contains blanks and the genres do not, so the two counts below are not affected
        // by each other's filtering.
        const QJsonObject details{{QStringLiteral("title"), QStringLiteral("X")},
                                  {QStringLiteral("credits"), QJsonObject{{QStringLiteral("cast"), castOf(25, true)}}},
                                  {QStringLiteral("genres"), castOf(25, false)}};
        const auto r = TmdbResult::fromJson(details);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QStringList expected;
        // The limit applies after blanks are dropped. The first ten raw entries hold only Actor 0
        // to Actor 6, because three of them are blank, so cutting before filtering would give
        // seven names instead of ten.
        for (int i = 0; i < 10; ++i)
            expected << QStringLiteral("Actor %1").arg(i);
        QCOMPARE(r->cast, expected);
        QCOMPARE(r->genres.size(), 25); // genres have no limit
    }

    // Each row puts a wrong shape where a list, or the object around it, is expected. Reading must
    // succeed with the title intact.
    void lenientAboutLists_data()
    {
        QTest::addColumn<QJsonObject>("details");
        const QString title = QStringLiteral("title");
        QTest::newRow("credits list") << QJsonObject{{title, "X"}, {QStringLiteral("credits"), QJsonArray{}}};
        QTest::newRow("cast object") << QJsonObject{{title, "X"}, {QStringLiteral("credits"), QJsonObject{{QStringLiteral("cast"), QJsonObject{}}}}};
        QTest::newRow("genres text") << QJsonObject{{title, "X"}, {QStringLiteral("genres"), QStringLiteral("Drama")}};
        QTest::newRow("alternatives object") << QJsonObject{{title, "X"}, {QStringLiteral("alternatives"), QJsonObject{}}};
        QTest::newRow("alternatives of numbers") << QJsonObject{{title, "X"}, {QStringLiteral("alternatives"), QJsonArray{1, 2}}};
        // A numeric name inside a cast entry is tolerated, although a wrongly typed name at the
        // top level makes the read fail.
        QTest::newRow("cast name numbers") << QJsonObject{{title, "X"}, {QStringLiteral("credits"), QJsonObject{{QStringLiteral("cast"), QJsonArray{QJsonObject{{QStringLiteral("name"), 42}}}}}}};
    }
    void lenientAboutLists()
    {
        QFETCH(QJsonObject, details);
        const auto r = TmdbResult::fromJson(details);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r->title, QStringLiteral("X"));
        QVERIFY(r->alternatives.isEmpty());
    }

    void scalarOfWrongTypeFails_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("id text") << "id" << QJsonValue(QStringLiteral("1"));
        // An id has to be a whole number; 1.5 is rejected, not rounded.
        QTest::newRow("id real") << "id" << QJsonValue(1.5);
        QTest::newRow("overview number") << "overview" << QJsonValue(1);
        QTest::newRow("vote_average text") << "vote_average" << QJsonValue(QStringLiteral("8"));
        QTest::newRow("poster_path bool") << "poster_path" << QJsonValue(true);
        QTest::newRow("backdrop_path object") << "backdrop_path" << QJsonValue(QJsonObject{});
        QTest::newRow("release_date number") << "release_date" << QJsonValue(2001);
    }
    void scalarOfWrongTypeFails()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject details{{QStringLiteral("title"), QStringLiteral("X")}};
        // Only this key is wrong beside a valid title, so the error must name it.
        details.insert(key, value);
        const auto r = TmdbResult::fromJson(details);
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains(key), qPrintable(r.error()));
        // The same inside "result" and inside an alternative.
        QVERIFY(!TmdbResult::fromJson(QJsonObject{{QStringLiteral("result"), details}}).ok());
        // The outer title is valid, so only the alternative can cause the failure. Alternatives
        // that are not objects are skipped, but an object with a badly typed scalar fails the
        // entire result.
        QVERIFY(!TmdbResult::fromJson(QJsonObject{{QStringLiteral("title"), QStringLiteral("Y")},
                                                  {QStringLiteral("alternatives"), QJsonArray{details}}})
                     .ok());
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TmdbResultTest)
#include "TmdbResultTest.moc"
