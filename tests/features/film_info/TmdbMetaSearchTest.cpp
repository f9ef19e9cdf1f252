// The metadata sheet's state: reading a title page address, the title by the number of candidates,
// the search by name or address with its errors, and one search at a time.

#include "features/film_info/TmdbMetaSearch.h"
#include "support/TestAwait.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kHost = QStringLiteral("themoviedb.org");

// Everything is derived from the title, so a test can tell which result it is looking at: "Solo"
// gives the poster path "/Solo.jpg". The cast has four names so that the card's limit of three
// shows. Alternatives carry a title only.
TmdbResult result(const QString &title, const QStringList &alternatives = {})
{
    TmdbResult r;
    r.title = title;
    r.year = QStringLiteral("2020");
    r.overview = QStringLiteral("About ") + title;
    r.cast = {"A", "B", "C", "D"};
    r.posterPath = QStringLiteral("/") + title + QStringLiteral(".jpg");
    for (const QString &a : alternatives) {
        TmdbAlternative alt;
        alt.title = a;
        r.alternatives << alt;
    }
    return r;
}

// Lookups the test steers: they record what they were asked and may wait for release().
struct Lookups : QObject {
    Q_OBJECT
public:
    QStringList asked;
    // Read when a lookup starts: if true, the lookup stays suspended until released() is emitted.
    bool hold = false;
    // Empty unless a test fills it, which stands for an id that has no title.
    std::optional<TmdbResult> byId;
    TmdbResult byName = result("Found");
    bool fail = false;

    // The lambdas capture this, so a Lookups must outlive the searches built from its setup. The
    // tests declare it first, and locals are destroyed in reverse order.
    TmdbMetaSearch::Setup setup()
    {
        return {.idLookup = [this](int id, QString type) { return lookupId(id, type); },
                .nameSearch = [this](QString text) { return lookupName(text); },
                .imageServiceBase = QStringLiteral("http://img.test"),
                .webHost = kHost,
                .webUrl = QStringLiteral("https://www.themoviedb.org")};
    }
    // Wakes only lookups that are already waiting. The signal is not remembered, so a release
    // before the search starts has no effect on it.
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();

private:
    // The parameters are taken by value because the coroutine may be suspended after the caller's
    // arguments are gone.
    QCoro::Task<std::optional<TmdbResult>> lookupId(int id, QString type)
    {
        // Recorded before the wait, so a test can see what was asked while the lookup is still
        // held.
        asked << QStringLiteral("id %1 %2").arg(id).arg(type);
        if (hold)
            co_await qCoro(this, &Lookups::released);
        co_return byId;
    }
    QCoro::Task<TmdbResult> lookupName(QString text)
    {
        asked << QStringLiteral("name ") + text;
        if (hold)
            co_await qCoro(this, &Lookups::released);
        // Thrown after the wait, from inside the coroutine, so the exception reaches whoever
        // awaits the task, not the code that called the lambda.
        if (fail)
            throw std::runtime_error("boom");
        co_return byName;
    }
};

} // namespace

class TmdbMetaSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseTmdbId_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("id"); // 0: none
        QTest::addColumn<QString>("type");
        QTest::newRow("television page") << "https://www.themoviedb.org/tv/1399-game-of-names" << 1399 << "tv";
        QTest::newRow("film page") << "https://www.themoviedb.org/movie/1528577" << 1528577 << "movie";
        QTest::newRow("spaces and no scheme") << "  themoviedb.org/movie/550?language=vi  " << 550 << "movie";
        QTest::newRow("no number after /movie/") << "https://www.themoviedb.org/movie/" << 0 << "";
        QTest::newRow("a person page") << "https://www.themoviedb.org/person/31" << 0 << "";
        QTest::newRow("a bare number is a film") << " 42 " << 42 << "movie";
        QTest::newRow("a name") << "Logan" << 0 << "";
        // Leading digits alone do not make an id: the whole text has to be a number, otherwise
        // "12abc" would open film 12.
        QTest::newRow("digits and letters") << "12abc" << 0 << "";
        QTest::newRow("another site") << "https://example.org/movie/5" << 0 << "";
        // Fourteen digits do not fit an int, whose largest value is 2147483647, so the text must
        // give no id, not a wrapped one.
        QTest::newRow("a number too large") << "99999999999999" << 0 << "";
    }
    void parseTmdbId()
    {
        QFETCH(QString, text);
        QFETCH(int, id);
        QFETCH(QString, type);
        const auto ref = TmdbMetaSearch::parseTmdbId(text, kHost);
        // An id of 0 in the row means that no reference is expected. The fields are compared only
        // when there is one.
        QCOMPARE(ref.has_value(), id != 0);
        if (ref)
            QCOMPARE(*ref, (TmdbIdRef{id, type}));
    }

    // The first card is the result itself, the alternatives follow; the title follows the count.
    void cardsAndTitle()
    {
        Lookups lookups;
        TmdbMetaSearch one(lookups.setup(), result("Solo"));
        QCOMPARE(one.items().size(), 1);
        QCOMPARE(one.title(), QStringLiteral("Xác nhận thông tin"));
        const QVariantMap card = one.items().first().toMap();
        QCOMPARE(card.value("cast").toString(), QStringLiteral("A, B, C"));
        // The base, the size segment "/w185" and the poster path "/Solo.jpg" are joined; the path
        // brings its own slash.
        QCOMPARE(card.value("poster").toString(), QStringLiteral("http://img.test/w185/Solo.jpg"));
        QCOMPARE(card.value("year").toString(), QStringLiteral("2020"));

        TmdbMetaSearch three(lookups.setup(), result("Main", {"Alt 1", "Alt 2"}));
        // The count includes the result itself: "Main" and two alternatives make 3.
        QCOMPARE(three.title(), QStringLiteral("Chọn phim phù hợp (3)"));
        QCOMPARE(three.items().at(2).toMap().value("title").toString(), QStringLiteral("Alt 2"));
        QCOMPARE(three.hint(), QStringLiteral("VD: Logan hoặc https://www.themoviedb.org/movie/1528577"));

        QSignalSpy chosen(&three, &TmdbMetaSearch::chosen);
        // The index is that of the card, not of the alternative: card 0 is "Main", so 1 means the
        // first alternative.
        three.choose(1);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(three.chosenAlternative()->title, QStringLiteral("Alt 1"));
    }

    void searches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("idFound");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("title");  // after the search
        QTest::addColumn<QString>("chosen"); // "" when the sheet stays open
        QTest::newRow("only spaces do nothing") << "   " << false << false << QStringList{} << "" << "Xác nhận thông tin" << "";
        // Text that is an address but holds no id ends in an error without a lookup; it is not
        // passed on as a name to search for.
        QTest::newRow("an address without a number")
            << "https://www.themoviedb.org/movie/" << false << false << QStringList{} << "ID không hợp lệ"
            << "Xác nhận thông tin" << "";
        QTest::newRow("an address of an unknown title")
            << "https://www.themoviedb.org/tv/777" << false << false << QStringList{"id 777 tv"}
            << "Không tìm thấy phim với ID này" << "Xác nhận thông tin" << "";
        // The host is matched without regard to case. A found id emits chosen at once, so the user
        // has no card to pick.
        QTest::newRow("an address of a known title is chosen at once")
            << "https://www.THEMOVIEDB.org/movie/12" << true << false << QStringList{"id 12 movie"} << ""
            << "Xác nhận thông tin" << "By Id";
        // The name is trimmed before the lookup: " Logan " is asked for as "Logan".
        QTest::newRow("a name without alternatives") << " Logan " << false << false << QStringList{"name Logan"} << ""
                                                     << "Xác nhận thông tin" << "";
        QTest::newRow("a failing search") << "Logan" << false << true << QStringList{"name Logan"} << "Lỗi: boom"
                                          << "Xác nhận thông tin" << "";
    }
    void searches()
    {
        QFETCH(QString, text);
        QFETCH(bool, idFound);
        QFETCH(bool, fails);
        QFETCH(QStringList, asked);
        QFETCH(QString, error);
        QFETCH(QString, title);
        QFETCH(QString, chosen);
        Lookups lookups;
        if (idFound)
            lookups.byId = result("By Id");
        lookups.fail = fails;
        TmdbMetaSearch search(lookups.setup(), result("First"));
        QSignalSpy chosenSpy(&search, &TmdbMetaSearch::chosen);
        search.search(text);
        // Nothing is held here, so the lookup ends by itself. Waiting on searching() works whether
        // that happens inside search() or later in the event loop.
        QVERIFY(QTest::qWaitFor([&] { return !search.searching(); }, 2000));
        QCOMPARE(lookups.asked, asked);
        QCOMPARE(search.error(), error);
        QCOMPARE(search.title(), title);
        QCOMPARE(chosenSpy.size(), chosen.isEmpty() ? 0 : 1);
        // The title cannot show that a name search replaced the cards, since "First" and "Found"
        // each have one candidate and give the same title. The first card's own title tells them
        // apart.
        if (!chosen.isEmpty())
            QCOMPARE(search.chosenAlternative()->title, chosen);
        else if (!asked.isEmpty() && error.isEmpty())
            QCOMPARE(search.items().first().toMap().value("title").toString(), QStringLiteral("Found"));
    }

    // While a search runs, another press does nothing; the error of the last search is cleared by
    // the next one.
    void oneSearchAtATime()
    {
        Lookups lookups;
        lookups.hold = true;
        lookups.byName = result("Found", {"Other"});
        TmdbMetaSearch search(lookups.setup(), result("First"));
        // Leaves an error behind without starting a lookup, so the next search has something to
        // clear.
        search.search("https://www.themoviedb.org/movie/x");
        QCOMPARE(search.error(), QStringLiteral("ID không hợp lệ"));
        search.search("Logan");
        QVERIFY(search.searching());
        QVERIFY(search.error().isEmpty());
        // Dropped, not queued: the list of asked names still has its one entry, and after the
        // release the cards come from the first search.
        search.search("Logan again");
        QCOMPARE(lookups.asked, QStringList{"name Logan"});
        lookups.release();
        QVERIFY(QTest::qWaitFor([&] { return !search.searching(); }, 2000));
        // "Found" and its alternative "Other" make two candidates, which switches the title to the
        // form with a count.
        QCOMPARE(search.title(), QStringLiteral("Chọn phim phù hợp (2)"));
        // The same text that was ignored before is accepted now that the first search has ended.
        search.search("Logan again");
        QCOMPARE(lookups.asked.size(), 2);
        lookups.release();
    }
};

QTEST_GUILESS_MAIN(TmdbMetaSearchTest)
#include "TmdbMetaSearchTest.moc"
