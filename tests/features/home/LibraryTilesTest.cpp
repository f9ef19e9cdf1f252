/*
 * Checks the home screen's tile model against a home notifier filled with six fixed entries. The
 * tests change the library or the selection and then read the model straight away, so the notifier
 * has to pass its changes on synchronously. init() builds the container, the model and the entries
 * anew before each test. Row numbers used in the tests hold for name order on the first tab: Kings
 * 0, Mono 1, Zorro 2, A 3, Beta.2019 4, Casa 5.
 */
#include "features/home/HomeNotifier.h"
#include "features/home/LibraryTilesModel.h"
#include "features/home/MediaGroupRegistry.h"
#include "support/TestAwait.h"
#include "support/LibraryFixtures.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace LibraryFixtures;

// The home screen's tiles: groups of the tab first, then its films shown as groups, following the
// library's order and search; the selection of the selection mode and its delete.
class LibraryTilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContainer> m_profile;
    std::unique_ptr<LibraryTilesModel> m_tiles;

    HomeNotifier *library() const { return (*m_profile)->home(); }
    QStringList names() const
    {
        QStringList shown;
        for (int row = 0; row < m_tiles->rowCount(); ++row)
            shown << m_tiles->index(row).data(LibraryTilesModel::NameRole).toString();
        return shown;
    }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestContainer>();
        TestAwait::await(library()->initInBackground());
        m_tiles = std::make_unique<LibraryTilesModel>();
        // Parented to the model, the tester is deleted with it. It is attached before the library
        // is set, so the rows that arrive afterwards are checked too, and a broken model signal
        // fails the running test.
        new QAbstractItemModelTester(m_tiles.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_tiles.get());
        m_tiles->setLibrary(library());
        // Three films, two series and a film group.
        library()->addFiles({film(u"A.mkv"_s, 1), film(u"Beta.2019.mp4"_s, 5), film(u"Casa.mkv"_s, 3)});
        // The second argument is the episode count, the third gives the date order. Mono's true
        // marks it as a film group, which puts it on the films tab.
        library()->addGroups({series(u"Zorro"_s, 12, 2), series(u"Kings"_s, 0, 4), series(u"Mono"_s, 1, 6, true)});
    }
    void cleanup()
    {
        // The model works on the notifier of the container, so it goes before the container does.
        m_tiles.reset();
        m_profile.reset();
    }

    void tabsShowGroupsThenFilms_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all, A-Z") << 0 << int(SortOrder::nameAZ)
                                  << QStringList{u"Kings"_s, u"Mono"_s, u"Zorro"_s, u"A"_s, u"Beta.2019"_s, u"Casa"_s};
        QTest::newRow("all, Z-A") << 0 << int(SortOrder::nameZA)
                                  << QStringList{u"Zorro"_s, u"Mono"_s, u"Kings"_s, u"Casa"_s, u"Beta.2019"_s, u"A"_s};
        // Dates sort inside the two blocks, not across them: groups 6, 4, 2, then films 5, 3, 1,
        // so Kings (4) stands before the newer Beta.2019 (5).
        QTest::newRow("all, newest") << 0 << int(SortOrder::dateNew)
                                     << QStringList{u"Mono"_s, u"Kings"_s, u"Zorro"_s, u"Beta.2019"_s, u"Casa"_s, u"A"_s};
        // Mono is a film group: it belongs to this tab and leads it despite having the latest
        // date, 6.
        QTest::newRow("films, oldest") << 1 << int(SortOrder::dateOld)
                                       << QStringList{u"Mono"_s, u"A"_s, u"Casa"_s, u"Beta.2019"_s};
        QTest::newRow("series") << 2 << int(SortOrder::nameAZ) << QStringList{u"Kings"_s, u"Zorro"_s};
    }
    void tabsShowGroupsThenFilms()
    {
        QFETCH(int, tab);
        QFETCH(int, order);
        QFETCH(QStringList, shown);
        library()->setTab(tab);
        library()->setSortOrder(SortOrder(order));
        QCOMPARE(names(), shown);
        QCOMPARE(m_tiles->rowCount(), shown.size());
    }

    void countsDoNotFollowTheSearch()
    {
        QCOMPARE(library()->state().allTabCount(), 6);
        QCOMPARE(library()->state().moviesTabCount(), 4);
        QCOMPARE(library()->state().tvTabCount(), 2);
        // Of the six names, Mono and Zorro contain an o; the tab count stays at 6 while the rows
        // shrink to 2.
        library()->setSearchQuery(u"o"_s);
        QCOMPARE(library()->state().allTabCount(), 6);
        library()->setSortOrder(SortOrder::nameAZ);
        QCOMPARE(names(), (QStringList{u"Mono"_s, u"Zorro"_s}));
    }

    void tilesCarryTheirBadges()
    {
        library()->setSortOrder(SortOrder::nameAZ);
        auto at = [this](int row, int role) { return m_tiles->index(row).data(role); };
        QCOMPARE(at(2, LibraryTilesModel::NameRole).toString(), u"Zorro"_s);
        QCOMPARE(at(2, LibraryTilesModel::EpisodeCountRole).toInt(), 12);
        QCOMPARE(at(2, LibraryTilesModel::IsMovieRole).toBool(), false);
        QCOMPARE(at(0, LibraryTilesModel::EpisodeCountRole).toInt(), 0); // neither episodes nor a count
        QCOMPARE(at(3, LibraryTilesModel::IsMovieRole).toBool(), true); // a film
        // A film tile counts as one episode, whereas the group Kings above reports its 0 as it is.
        QCOMPARE(at(3, LibraryTilesModel::EpisodeCountRole).toInt(), 1);
        QCOMPARE(at(3, LibraryTilesModel::IdRole).toString(), film(u"A.mkv"_s).id);
    }

    void aFilmOpensAsAGroupOfItsOwn()
    {
        library()->setSortOrder(SortOrder::nameAZ);
        // Opening row 3 registers a group made from the film A.mkv under the film's id; the
        // registry is then asked for it by that id.
        const QString id = m_tiles->openTile(3);
        const MediaFile a = film(u"A.mkv"_s, 1);
        QCOMPARE(id, a.id);
        const auto group = MediaGroupRegistry::get(id);
        QVERIFY(group);
        QCOMPARE(group->name, u"A"_s);
        QCOMPARE(group->folderPath, a.path);
        QCOMPARE(group->serverKey, u"s1"_s);
        QVERIFY(group->isMovie);
        QCOMPARE(group->episodeCount, 1);
        QCOMPARE(group->preloadedEpisodes->size(), 1);
        // A row outside the model opens nothing and yields an empty id.
        QCOMPARE(m_tiles->openTile(99), QString());
    }

    void selectAllTogglesTheWholeTab()
    {
        QSignalSpy changed(m_tiles.get(), &LibraryTilesModel::selectionChanged);
        m_tiles->selectOnly(film(u"Casa.mkv"_s).id);
        QCOMPARE(m_tiles->selectedCount(), 1);
        QVERIFY(!m_tiles->allSelected());
        // With one of six selected the toggle fills the selection; it empties it once all six are
        // selected.
        m_tiles->toggleSelectAll();
        QCOMPARE(m_tiles->selectedCount(), 6);
        QVERIFY(m_tiles->allSelected());
        for (int row = 0; row < m_tiles->rowCount(); ++row)
            QVERIFY(m_tiles->index(row).data(LibraryTilesModel::SelectedRole).toBool());
        m_tiles->toggleSelectAll();
        QCOMPARE(m_tiles->selectedCount(), 0);
        QVERIFY(changed.size() >= 3);
    }

    void anEmptyTabIsNeverAllSelected()
    {
        library()->setSearchQuery(u"nothing matches"_s);
        QCOMPARE(m_tiles->rowCount(), 0);
        // Zero selected of zero rows would match as numbers, so the empty model needs its own
        // answer.
        QVERIFY(!m_tiles->allSelected());
    }

    void deleteRemovesFilmsAndGroupsOfTheWholeLibrary()
    {
        const MediaFile beta = film(u"Beta.2019.mp4"_s, 5);
        library()->recordFileOpened(beta);
        QVERIFY(library()->state().lastOpenedFile());
        // Beta is toggled three times in all, on, off, on, and Zorro once, which leaves both
        // selected.
        m_tiles->toggleSelected(beta.id);
        m_tiles->toggleSelected(series(u"Zorro"_s).id);
        m_tiles->toggleSelected(beta.id);
        m_tiles->toggleSelected(beta.id); // back on
        library()->setTab(2); // a film selected on another tab is still deleted
        m_tiles->deleteSelected();
        QCOMPARE(m_tiles->selectedCount(), 0);
        QCOMPARE(library()->state().movieFiles().size(), 2);
        QCOMPARE(library()->state().tvGroups().size(), 2);
        QVERIFY(!library()->state().lastOpenedFile()); // the continue card goes with its film
    }
};

QTEST_MAIN(LibraryTilesTest)
#include "LibraryTilesTest.moc"
