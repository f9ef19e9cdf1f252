// The film-info state: seasons, the filtered and sorted episodes, the rows of the episode list with
// their season headers, the resume choice, the progress threshold, and the rows the list model shows.

#include "features/film_info/EpisodeLabels.h"
#include "features/film_info/FilmInfoItemsModel.h"
#include "features/film_info/FilmInfoState.h"
#include "support/LibraryFixtures.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace LibraryFixtures;

namespace {

// Episodes named as given, added one day apart in list order.
QList<MediaFile> episodesNamed(const QStringList &names)
{
    QList<MediaFile> files;
    // The day offset handed to film() is the list position, so load order and date order agree.
    // Each path carries its own file name, which keeps the episodes of one list apart.
    for (int i = 0; i < names.size(); ++i)
        files.append(film(names.at(i), i, QStringLiteral("/Series/Show/") + names.at(i)));
    return files;
}

// Starting point of most tests below: the episodes are set and everything else stays at its
// default, so no season is chosen and no sort order applies. copyWith returns a new state, so a
// test can derive variants from it and still compare against the one it began with.
FilmInfoState stateWith(const QStringList &names)
{
    return FilmInfoState().copyWith({.episodes = episodesNamed(names)});
}

// The rows as text: "S2" for a season header, the file name for an episode.
QStringList rowsText(const FilmInfoState &state)
{
    QStringList rows;
    for (const FilmInfoListItem &item : state.listItems()) {
        // A list item is a variant. get_if gives null when the item is no header, and the std::get
        // in the other branch would throw if the item were not an episode either.
        if (const auto *h = std::get_if<FilmInfoSeasonHeader>(&item))
            rows << QStringLiteral("S%1").arg(h->season);
        else
            rows << std::get<FilmInfoEpisodeItem>(item).file.name;
    }
    return rows;
}

QStringList namesOf(const QList<MediaFile> &files)
{
    QStringList names;
    for (const MediaFile &f : files)
        names << f.name;
    return names;
}

// Saved progress with a plain label such as "60 / 600", built from the same two numbers. A test
// can therefore tell a row showing the progress label from one showing size and audio.
ReadingProgress progress(qint64 current, qint64 total)
{
    ReadingProgress p;
    p.current = current;
    p.total = total;
    p.label = QStringLiteral("%1 / %2").arg(current).arg(total);
    p.isTimeBased = true;
    return p;
}

} // namespace

class FilmInfoStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void seasonsAndHeaders_data()
    {
        QTest::addColumn<QStringList>("names");
        // The test body turns 0 into "leave the season unset", which a plain int column could not
        // express otherwise.
        QTest::addColumn<int>("selectedSeason"); // 0: all
        QTest::addColumn<QList<int>>("seasons");
        QTest::addColumn<QStringList>("rows");

        const QStringList three{"Show.S01E01.mkv", "Show.S01E02.mkv", "Show.S02E01.mkv"};
        QTest::newRow("two seasons, all") << three << 0 << QList<int>{1, 2}
                                          << QStringList{"S1", "Show.S01E01.mkv", "Show.S01E02.mkv", "S2", "Show.S02E01.mkv"};
        // With one season chosen the header goes, but seasons() still lists both: it is computed
        // from all loaded episodes, not from the filtered ones, so the other season stays
        // available to choose.
        QTest::newRow("two seasons, season 2") << three << 2 << QList<int>{1, 2} << QStringList{"Show.S02E01.mkv"};
        QTest::newRow("two seasons, season 1") << three << 1 << QList<int>{1, 2}
                                               << QStringList{"Show.S01E01.mkv", "Show.S01E02.mkv"};
        // Names without a season marker count as season 1. A single season needs no header, so the
        // rows are just the two files.
        QTest::newRow("no season markers: neither chips nor headers")
            << QStringList{"Show.EP01.mkv", "Show.EP02.mkv"} << 0 << QList<int>{1}
            << QStringList{"Show.EP01.mkv", "Show.EP02.mkv"};
        // Extras.mkv is loaded second but falls into season 1, so its header and row come before
        // those of season 3.
        QTest::newRow("a film without a marker counts as season 1")
            << QStringList{"Show.S03E01.mkv", "Extras.mkv"} << 0 << QList<int>{1, 3}
            << QStringList{"S1", "Extras.mkv", "S3", "Show.S03E01.mkv"};
        // Grouping keeps the load order inside a season: the season 2 files at positions 0 and 2
        // stay in that order under S2, after season 1 has been moved to the front.
        QTest::newRow("seasons in any load order come ascending")
            << QStringList{"Show.S02E01.mkv", "Show.S01E01.mkv", "Show.S02E02.mkv"} << 0 << QList<int>{1, 2}
            << QStringList{"S1", "Show.S01E01.mkv", "S2", "Show.S02E01.mkv", "Show.S02E02.mkv"};
        // A selection that matches nothing gives an empty list. It is neither dropped nor replaced
        // by a season that exists.
        QTest::newRow("a selected season nobody has") << three << 5 << QList<int>{1, 2} << QStringList{};
        // Without episodes there is no season at all, not the default season 1 that an unmarked
        // file would get.
        QTest::newRow("nothing loaded") << QStringList{} << 0 << QList<int>{} << QStringList{};
    }
    void seasonsAndHeaders()
    {
        QFETCH(QStringList, names);
        QFETCH(int, selectedSeason);
        QFETCH(QList<int>, seasons);
        QFETCH(QStringList, rows);
        FilmInfoState state = stateWith(names);
        if (selectedSeason > 0)
            state = state.copyWith({.selectedSeason = selectedSeason});
        QCOMPARE(state.seasons(), seasons);
        QCOMPARE(rowsText(state), rows);
    }

    void clearingTheSeasonShowsAllAgain()
    {
        // A field left out of copyWith keeps its old value, so going back to "no season" needs a
        // flag of its own. The flag wins even when a season is passed in the same call, as here
        // with 1.
        const FilmInfoState chosen = stateWith({"A.S01E01.mkv", "A.S02E01.mkv"}).copyWith({.selectedSeason = 2});
        const FilmInfoState cleared = chosen.copyWith({.selectedSeason = 1, .clearSelectedSeason = true});
        QCOMPARE(cleared.selectedSeason(), std::nullopt);
        QCOMPARE(rowsText(cleared), (QStringList{"S1", "A.S01E01.mkv", "S2", "A.S02E01.mkv"}));
    }

    void sortOrders_data()
    {
        QTest::addColumn<FilmSortOrder>("order");
        QTest::addColumn<QStringList>("expected");
        // Load order: b (day 0), A (day 1), c (day 2); names compare lower-cased.
        QTest::newRow("none keeps the load order") << FilmSortOrder::none << QStringList{"b.S01E02.mkv", "A.S01E03.mkv", "c.S01E01.mkv"};
        QTest::newRow("name A-Z") << FilmSortOrder::nameAZ << QStringList{"A.S01E03.mkv", "b.S01E02.mkv", "c.S01E01.mkv"};
        QTest::newRow("name Z-A") << FilmSortOrder::nameZA << QStringList{"c.S01E01.mkv", "b.S01E02.mkv", "A.S01E03.mkv"};
        // The dates are days 0, 1 and 2 in load order, so newest first is the load order reversed:
        // c, A, b.
        QTest::newRow("newest") << FilmSortOrder::dateNew << QStringList{"c.S01E01.mkv", "A.S01E03.mkv", "b.S01E02.mkv"};
        QTest::newRow("oldest") << FilmSortOrder::dateOld << QStringList{"b.S01E02.mkv", "A.S01E03.mkv", "c.S01E01.mkv"};
    }
    void sortOrders()
    {
        QFETCH(FilmSortOrder, order);
        QFETCH(QStringList, expected);
        const FilmInfoState state = stateWith({"b.S01E02.mkv", "A.S01E03.mkv", "c.S01E01.mkv"}).copyWith({.sortOrder = order});
        QCOMPARE(namesOf(state.filteredEpisodes()), expected);
        // All three files belong to season 1, so there are no headers and the rows match the
        // filtered episodes one for one.
        QCOMPARE(rowsText(state), expected);
        // The order never touches the load order, and each row keeps its load-order position.
        QCOMPARE(namesOf(state.episodes()), (QStringList{"b.S01E02.mkv", "A.S01E03.mkv", "c.S01E01.mkv"}));
        for (const FilmInfoListItem &item : state.listItems()) {
            // std::get without a check works because this list has no headers; with a second
            // season it would throw on the first row.
            const auto &e = std::get<FilmInfoEpisodeItem>(item);
            // The index points into episodes(), not into the rows. For Z-A the first row is
            // c.S01E01.mkv with index 2. Code that opens an episode from a sorted row depends on
            // this.
            QCOMPARE(state.episodes().at(e.index).id, e.file.id);
        }
    }

    void titleWinsOverTheFileNameInTheNameOrder()
    {
        QList<MediaFile> files = episodesNamed({"zzz.mkv", "aaa.mkv"});
        files[0].title = QStringLiteral("Alpha");
        const FilmInfoState state = FilmInfoState().copyWith({.episodes = files, .sortOrder = FilmSortOrder::nameAZ});
        QCOMPARE(namesOf(state.filteredEpisodes()), (QStringList{"aaa.mkv", "zzz.mkv"}));
    }

    void sortWithinSeasons()
    {
        const FilmInfoState state = stateWith({"X.S02E01.mkv", "X.S01E01.mkv", "X.S02E02.mkv", "X.S01E02.mkv"})
                                        .copyWith({.sortOrder = FilmSortOrder::nameZA});
        // Seasons stay ascending even under Z-A; the order applies inside each season, so E02
        // comes before E01 under both headers.
        QCOMPARE(rowsText(state), (QStringList{"S1", "X.S01E02.mkv", "X.S01E01.mkv", "S2", "X.S02E02.mkv", "X.S02E01.mkv"}));
    }

    void resumeChoice_data()
    {
        // The marker 9 lies outside the three positions 0 to 2, so it cannot be mistaken for an
        // episode of this group.
        QTest::addColumn<int>("lastOpened"); // position in the episodes, -1: none, 9: another group's file
        QTest::addColumn<QList<int>>("withProgress");
        QTest::addColumn<int>("expected"); // -1: none

        QTest::newRow("the last opened file of this group") << 1 << QList<int>{0, 2} << 1;
        // Episodes 0 and 2 have progress and 2 is chosen. The progress is kept in a QHash, which
        // has no order, so the choice has to go by episode position.
        QTest::newRow("else the highest index with progress") << -1 << QList<int>{0, 2} << 2;
        // The opened file is not in this list, so it is passed over and the progress decides,
        // which gives episode 1.
        QTest::newRow("another group's last opened file") << 9 << QList<int>{1} << 1;
        QTest::newRow("no progress, nothing opened") << -1 << QList<int>{} << -1;
        QTest::newRow("last opened without progress still wins") << 0 << QList<int>{} << 0;
    }
    void resumeChoice()
    {
        QFETCH(int, lastOpened);
        QFETCH(QList<int>, withProgress);
        QFETCH(int, expected);
        const QList<MediaFile> files = episodesNamed({"S.S01E01.mkv", "S.S01E02.mkv", "S.S01E03.mkv"});
        QHash<QString, ReadingProgress> saved;
        for (int i : withProgress)
            saved.insert(files.at(i).id, progress(60, 600));
        const FilmInfoState state = FilmInfoState().copyWith({.episodes = files, .episodeProgress = saved});
        std::optional<MediaFile> opened;
        // The marker is tested before the range check, because 9 would also pass "at least 0" and
        // then read past the end of the three files.
        if (lastOpened == 9)
            opened = film(QStringLiteral("Other.mkv"));
        else if (lastOpened >= 0)
            opened = files.at(lastOpened);
        const auto resume = state.resumeEpisodeWithIndex(opened);
        // Comparing presence first ends the test on a mismatch, so files.at(expected) below is not
        // reached with -1.
        QCOMPARE(resume.has_value(), expected >= 0);
        if (resume) {
            QCOMPARE(resume->index, expected);
            QCOMPARE(resume->file.id, files.at(expected).id);
        }
    }

    void progressThreshold_data()
    {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<double>("fraction");
        QTest::newRow("0.5 %") << qint64(5) << qint64(1000) << false << 0.0;
        // The limit is exclusive: 10 of 1000 is exactly 1 % and still counts as unwatched, while
        // 20 of 1000 passes. Below the limit the row's fraction is 0.0, not the small true value.
        QTest::newRow("exactly 1 %") << qint64(10) << qint64(1000) << false << 0.0;
        QTest::newRow("2 %") << qint64(20) << qint64(1000) << true << 0.02;
        // A total of 0 means no fraction can be computed, so the episode counts as unwatched
        // whatever the position.
        QTest::newRow("no length") << qint64(20) << qint64(0) << false << 0.0;
        // 130 of 100 would be 1.3; the row gets 1.0 so that a progress bar cannot run past its
        // end.
        QTest::newRow("past the end is clamped") << qint64(130) << qint64(100) << true << 1.0;
        QTest::newRow("one second of one") << qint64(1) << qint64(1) << true << 1.0;
    }
    void progressThreshold()
    {
        QFETCH(qint64, current);
        QFETCH(qint64, total);
        QFETCH(bool, watched);
        QFETCH(double, fraction);
        QCOMPARE(FilmInfoState::isWatchedInPart(progress(current, total)), watched);

        const QList<MediaFile> files = episodesNamed({"S.S01E01.VIE.mkv"});
        const FilmInfoState state = FilmInfoState().copyWith(
            {.episodes = files, .episodeProgress = QHash<QString, ReadingProgress>{{files[0].id, progress(current, total)}}});
        // One season means no header, so the first row is the episode itself. The .VIE. in its
        // name is what yields the audio label expected below.
        const FilmInfoItemsModel::Row row = FilmInfoItemsModel::rowsOf(state, {}).first();
        QCOMPARE(row.watched, watched);
        QCOMPARE(row.progress, fraction);
        // Watched in part: the progress label; else the size and audio labels.
        QCOMPARE(row.detail, watched ? progress(current, total).label : QStringLiteral("700.0 MB · Thuyết Minh"));
    }

    void sizeLabels_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("label");
        QTest::newRow("nothing") << qint64(0) << QString();
        // One byte is far below 0.05 MB and rounds to 0.0, yet it still gets a label; the empty
        // text is for size 0.
        QTest::newRow("one byte") << qint64(1) << QStringLiteral("0.0 MB");
        // The unit is chosen from the byte count before rounding. One byte short of 1073741824
        // stays in MB, and 1023.999... then rounds up to 1024.0.
        QTest::newRow("just under 1 GiB") << qint64(1073741823) << QStringLiteral("1024.0 MB");
        QTest::newRow("1 GiB") << qint64(1073741824) << QStringLiteral("1.0 GB");
        QTest::newRow("1.5 GiB") << qint64(1610612736) << QStringLiteral("1.5 GB");
    }
    void sizeLabels()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, label);
        QCOMPARE(EpisodeLabels::sizeLabel(bytes), label);
    }

    void formatLabels()
    {
        // m3u8 has a label of its own, while mkv and ts show their names in capitals.
        QCOMPARE(EpisodeLabels::formatLabel(FileFormat::m3u8), QStringLiteral("HLS"));
        QCOMPARE(EpisodeLabels::formatLabel(FileFormat::mkv), QStringLiteral("MKV"));
        QCOMPARE(EpisodeLabels::formatLabel(FileFormat::ts), QStringLiteral("TS"));
    }

    // The next page extends the list: the rows of the first page are kept and the new ones inserted
    // after them; a change of season or order changes rows in place, never resetting the model.
    void modelChangesRowsInsteadOfResetting()
    {
        FilmInfoItemsModel model;
        // The tester follows the model from before the first show(), checks that each change is
        // announced consistently, and reports a violation as a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        const QList<MediaFile> all = episodesNamed({"A.S01E01.mkv", "A.S01E02.mkv", "A.S02E01.mkv", "A.S02E02.mkv"});
        // The first two files are both season 1, so the model starts with two rows and no header.
        FilmInfoState state = FilmInfoState().copyWith({.episodes = all.mid(0, 2)});
        model.show(state, {});
        QCOMPARE(model.rowCount(), 2);
        state = state.copyWith({.episodes = all});
        model.show(state, {});
        QCOMPARE(model.rowCount(), 6); // two headers now
        QCOMPARE(model.data(model.index(0), FilmInfoItemsModel::KindRole).toString(), QStringLiteral("header"));
        // Rows are now S1, two episodes, S2, two episodes. Row 4 is the third episode loaded and
        // is numbered 3, so numbering runs on across seasons instead of restarting at each header.
        QCOMPARE(model.data(model.index(4), FilmInfoItemsModel::NumberRole).toInt(), 3);

        const int insertsBefore = int(inserted.size());
        state = state.copyWith({.selectedSeason = 2});
        model.show(state, {});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0), FilmInfoItemsModel::TitleRole).toString(), QStringLiteral("A.S02E01"));
        // Going from six rows to two takes a single removal of the surplus rows. The spy has
        // counted since the start, so this also shows that growing the list removed nothing.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(int(inserted.size()), insertsBefore);

        // Unchanged state: no signal at all.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The spy above is created after the season change, so the rows rewritten in place by that
        // step are not counted here.
        model.show(state, {});
        QCOMPARE(changed.size(), 0);
        // Counted since the model was created, so even the first fill of the empty model went
        // through inserted rows.
        QCOMPARE(resets.size(), 0);
    }

    // Progress of one episode changes only that row.
    void progressChangesOneRow()
    {
        FilmInfoItemsModel model;
        const QList<MediaFile> files = episodesNamed({"A.S01E01.mkv", "A.S01E02.mkv", "A.S01E03.mkv"});
        FilmInfoState state = FilmInfoState().copyWith({.episodes = files});
        model.show(state, {});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // 50 of 100 is well over the 1 % limit, so the second episode's row changes its watched
        // flag, fraction and detail text together.
        model.show(state.copyWith({.episodeProgress = QHash<QString, ReadingProgress>{{files[1].id, progress(50, 100)}}}), {});
        QCOMPARE(changed.size(), 1);
        // Arguments 0 and 1 of dataChanged are the first and last changed cell. Both in row 1
        // means the range covers that row alone; without headers, row and episode position are the
        // same.
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 1);
        QVERIFY(model.data(model.index(1), FilmInfoItemsModel::WatchedRole).toBool());
    }

    // A page that extends the list keeps what was parsed and parses only the new names.
    void nextPageExtendsTheParse()
    {
        const QList<MediaFile> all = episodesNamed({"A.S01E01.mkv", "A.S03E01.mkv"});
        const FilmInfoState first = FilmInfoState().copyWith({.episodes = all.mid(0, 1)});
        QCOMPARE(first.seasons(), QList<int>{1});
        // The new list begins with the episode already held, so it counts as an extension.
        const FilmInfoState both = first.copyWith({.episodes = all});
        QCOMPARE(both.seasons(), (QList<int>{1, 3}));
        // seasonOf takes a load-order position: 1 is A.S03E01.mkv, the name the second page added.
        QCOMPARE(both.seasonOf(1), 3);
        // A list that does not extend the old one is parsed anew.
        const FilmInfoState other = both.copyWith({.episodes = episodesNamed({"B.S07E01.mkv"})});
        // Results kept from the old list would leave seasons 1 or 3 here.
        QCOMPARE(other.seasons(), QList<int>{7});
    }
};

QTEST_GUILESS_MAIN(FilmInfoStateTest)
#include "FilmInfoStateTest.moc"
