// The library state: copyWith and the derived lists and counts of the three tabs.

#include "features/home/HomeState.h"
#include "support/LibraryFixtures.h"

#include <QTest>

using namespace LibraryFixtures;

namespace {

// Keeps the list's order and any duplicates, so comparing the result with an expected QStringList
// checks membership and order at once, and a failure reports readable names.
QStringList namesOf(const QList<MediaFile> &files)
{
    QStringList names;
    for (const MediaFile &f : files)
        names.append(f.name);
    return names;
}

QStringList namesOf(const QList<MediaGroup> &groups)
{
    QStringList names;
    for (const MediaGroup &g : groups)
        names.append(g.name);
    return names;
}

// Four files and three groups, stored in neither name nor date order, so a getter that skipped
// sorting would fail. The last number given to film() and series() acts as the date key: files
// carry 2, 1, 3, 0 and groups 5, 7, 6. Only "alien" passes true, which places it on tab 1 instead
// of tab 2. Changing an entry means updating the expected rows and the counts below.
HomeState sampleState()
{
    // Name and title share no text, so a search for the title can't match through the file name.
    MediaFile titled = film(QStringLiteral("x123.mkv"), 3);
    titled.title = QStringLiteral("Zodiac");
    return HomeState().copyWith({
        .movieFiles = QList<MediaFile>{film(QStringLiteral("banana.mkv"), 2), film(QStringLiteral("Apple.mkv"), 1),
                                       titled, film(QStringLiteral("Breaking.Bad.S01E01.mkv"), 0)},
        .tvGroups = QList<MediaGroup>{series(QStringLiteral("Breaking Bad"), 2, 5), series(QStringLiteral("alien"), 0, 7, true),
                                      series(QStringLiteral("Dark"), 1, 6)},
    });
}

} // namespace

// Qt Test runs each private slot as a test and feeds a slot the rows of the function with the same
// name plus _data, so those name pairs must stay in step.
class HomeStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialState()
    {
        const HomeState s;
        QVERIFY(s.movieFiles().isEmpty());
        QVERIFY(s.tvGroups().isEmpty());
        QVERIFY(!s.lastOpenedFile());
        QVERIFY(!s.lastProgress());
        QVERIFY(!s.isLoading());
        QVERIFY(!s.errorMessage());
        QCOMPARE(s.selectedTab(), 0);
        QCOMPARE(s.sortOrder(), SortOrder::dateNew);
        QCOMPARE(s.viewMode(), ViewMode::grid);
        QCOMPARE(s.searchQuery(), QString());
    }

    void copyWithKeepsAbsentFieldsAndFlagsWin()
    {
        const MediaFile file = film(QStringLiteral("a.mkv"));
        ReadingProgress progress;
        progress.current = 5;
        progress.total = 10;
        progress.label = QStringLiteral("00:05 / 00:10");
        // Designated initializers must follow the declaration order of the fields in copyWith's
        // argument, here and in the other calls.
        const HomeState s = HomeState().copyWith({.lastOpenedFile = file, .lastProgress = progress,
                                                  .errorMessage = QStringLiteral("boom"), .selectedTab = 2});
        // Only the query is passed, so the four fields set before must come through unchanged.
        const HomeState kept = s.copyWith({.searchQuery = QStringLiteral("q")});
        QCOMPARE(kept.lastOpenedFile()->id, file.id);
        QCOMPARE(kept.lastProgress()->current, 5);
        QCOMPARE(kept.errorMessage(), QStringLiteral("boom"));
        QCOMPARE(kept.selectedTab(), 2);

        // A new file and a new error arrive together with their clear flags. Both must end up
        // empty, which shows that a flag beats a value in the same call.
        const HomeState cleared = s.copyWith({.lastOpenedFile = film(QStringLiteral("b.mkv")),
                                              .errorMessage = QStringLiteral("other"), .clearLastOpened = true,
                                              .clearLastProgress = true, .clearError = true});
        QVERIFY(!cleared.lastOpenedFile());
        QVERIFY(!cleared.lastProgress());
        QVERIFY(!cleared.errorMessage());
        QCOMPARE(s.lastOpenedFile()->id, file.id); // the original is unchanged
    }

    void sorting_data()
    {
        // The enum travels as an int and sorting() casts it back. Each row must stream its values
        // in column order, with the types that QFETCH names.
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("groups");
        // Letter case must not count: a plain character comparison would put
        // "Breaking.Bad.S01E01.mkv" before "banana.mkv", since capitals come first.
        QTest::newRow("nameAZ") << int(SortOrder::nameAZ)
                                << QStringList{"Apple.mkv", "banana.mkv", "Breaking.Bad.S01E01.mkv", "x123.mkv"}
                                << QStringList{"alien", "Breaking Bad", "Dark"};
        QTest::newRow("nameZA") << int(SortOrder::nameZA)
                                << QStringList{"x123.mkv", "Breaking.Bad.S01E01.mkv", "banana.mkv", "Apple.mkv"}
                                << QStringList{"Dark", "Breaking Bad", "alien"};
        // The highest date key comes first: files run 3, 2, 1, 0 and groups 7, 6, 5.
        QTest::newRow("dateNew") << int(SortOrder::dateNew)
                                 << QStringList{"x123.mkv", "banana.mkv", "Apple.mkv", "Breaking.Bad.S01E01.mkv"}
                                 << QStringList{"alien", "Dark", "Breaking Bad"};
        QTest::newRow("dateOld") << int(SortOrder::dateOld)
                                 << QStringList{"Breaking.Bad.S01E01.mkv", "Apple.mkv", "banana.mkv", "x123.mkv"}
                                 << QStringList{"Breaking Bad", "Dark", "alien"};
    }

    void sorting()
    {
        QFETCH(int, order);
        QFETCH(QStringList, files);
        QFETCH(QStringList, groups);
        const HomeState base = sampleState();
        // The tab stays at its default 0, so every file and group takes part in the sort.
        const HomeState s = base.copyWith({.sortOrder = SortOrder(order)});
        QCOMPARE(namesOf(s.currentTabFiles()), files);
        QCOMPARE(namesOf(s.currentTabGroups()), groups);
        QCOMPARE(namesOf(s.movieFiles()), namesOf(base.movieFiles())); // the stored order never changes
    }

    void tabsAndSearch_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("all") << 0 << QString() << QStringList{"Apple.mkv", "banana.mkv", "Breaking.Bad.S01E01.mkv", "x123.mkv"}
                             << QStringList{"alien", "Breaking Bad", "Dark"};
        // Tab 1 shows all the files plus the one group flagged true in sampleState(); tab 2 shows
        // the remaining groups and no files.
        QTest::newRow("films") << 1 << QString() << QStringList{"Apple.mkv", "banana.mkv", "Breaking.Bad.S01E01.mkv", "x123.mkv"}
                               << QStringList{"alien"};
        QTest::newRow("series") << 2 << QString() << QStringList{} << QStringList{"Breaking Bad", "Dark"};
        // An index outside 0 to 2 still yields all files but no groups.
        QTest::newRow("unknown tab") << 5 << QString() << QStringList{"Apple.mkv", "banana.mkv", "Breaking.Bad.S01E01.mkv", "x123.mkv"}
                                     << QStringList{};
        // One query filters both lists, and lower case "bad" finds "Bad" in each.
        QTest::newRow("bad") << 0 << QStringLiteral("bad") << QStringList{"Breaking.Bad.S01E01.mkv"} << QStringList{"Breaking Bad"};
        QTest::newRow("upper case query") << 0 << QStringLiteral("BAN") << QStringList{"banana.mkv"} << QStringList{};
        // Matches through the title "Zodiac", while the result still lists the file by its name.
        QTest::newRow("title") << 1 << QStringLiteral("zodi") << QStringList{"x123.mkv"} << QStringList{};
        // The tab filter holds during a search: "alien" and "banana.mkv" also contain an "a" but
        // don't belong to tab 2.
        QTest::newRow("series search") << 2 << QStringLiteral("a") << QStringList{} << QStringList{"Breaking Bad", "Dark"};
        QTest::newRow("nothing") << 0 << QStringLiteral("zzz") << QStringList{} << QStringList{};
    }

    void tabsAndSearch()
    {
        QFETCH(int, tab);
        QFETCH(QString, query);
        QFETCH(QStringList, files);
        QFETCH(QStringList, groups);
        // Name order is fixed here so that the expected lists don't depend on the default date
        // order.
        const HomeState s = sampleState().copyWith({.selectedTab = tab, .sortOrder = SortOrder::nameAZ, .searchQuery = query});
        QCOMPARE(namesOf(s.currentTabFiles()), files);
        QCOMPARE(namesOf(s.currentTabGroups()), groups);
        // The counts never depend on the search.
        QCOMPARE(s.allTabCount(), 7);
        // The 7 above is 4 files plus 3 groups. This 5 is the 4 files plus "alien", and the 2
        // below is the other two groups. They hold in every row, so the selected tab doesn't
        // affect them either.
        QCOMPARE(s.moviesTabCount(), 5);
        QCOMPARE(s.tvTabCount(), 2);
    }

    void aNewListGivesNewResultsAndTheOldStateKeepsItsOwn()
    {
        const HomeState before = sampleState().copyWith({.searchQuery = QStringLiteral("apple")});
        QCOMPARE(before.currentTabFiles().size(), 1); // its search keys are now built
        // The query "apple" carries over, so the added file must raise the matches from 1 to 2.
        // Results reused from the earlier state would still give 1.
        const HomeState after = before.copyWith({.movieFiles = before.movieFiles() + QList<MediaFile>{film(QStringLiteral("Apple 2.mkv"))}});
        QVERIFY(!after.sameListsAs(before));
        QCOMPARE(after.currentTabFiles().size(), 2);
        QCOMPARE(before.currentTabFiles().size(), 1);
        // Changing only the tab leaves the lists the same, so sameListsAs() must ignore the
        // selection.
        QVERIFY(before.copyWith({.selectedTab = 1}).sameListsAs(before));
    }
};

// Runs with a QCoreApplication and needs no display. The moc include after it is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(HomeStateTest)
#include "HomeStateTest.moc"
