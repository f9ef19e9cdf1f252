// The list models of the home screen follow the state with row changes, never a reset, so that a
// large library keeps its delegates while the user types, switches tabs or re-sorts.

#include "features/home/HomeNotifier.h"
#include "support/TestAwait.h"
#include "support/LibraryFixtures.h"
#include "support/OfflineSettings.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace LibraryFixtures;

// Each test drives the notifier and compares its two list models with the state. The state is the
// reference: a model that misses a change shows up as a different id list.
class LibraryModelsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContainer> m_container;
    // The first step goes through the unique_ptr and the second through the container's own arrow
    // operator. The notifier belongs to the current container, so a pointer to it must not be kept
    // beyond one test.
    HomeNotifier *home() { return (*m_container)->home(); }

    QStringList expectedFileIds() { return idsOf(home()->state().currentTabFiles()); }
    QStringList expectedGroupIds() { return idsOf(home()->state().currentTabGroups()); }
    // Compares ids in order, so a wrong sort fails as well as a missing row. A failing QCOMPARE
    // returns from this helper only; the calling test goes on.
    void checkModels()
    {
        QCOMPARE(home()->filesModel()->ids(), expectedFileIds());
        QCOMPARE(home()->groupsModel()->ids(), expectedGroupIds());
        QCOMPARE(home()->filesModel()->rowCount(), int(expectedFileIds().size()));
    }

private Q_SLOTS:
    // A fresh container for each test keeps records, tab and sort order from leaking into the next
    // one.
    void init() { m_container = std::make_unique<TestContainer>(offlineSettings()); }
    void cleanup() { m_container.reset(); }

    void modelsFollowEveryViewWithoutAReset()
    {
        // The testers check the models' consistency as signals arrive and report violations as
        // test failures. They and the reset spies are attached before start-up, so the first load
        // is covered too.
        QAbstractItemModelTester filesTester(home()->filesModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester groupsTester(home()->groupsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy filesReset(home()->filesModel(), &QAbstractItemModel::modelReset);
        QSignalSpy groupsReset(home()->groupsModel(), &QAbstractItemModel::modelReset);
        TestAwait::await(home()->initInBackground());
        const Library library = large(300, 40, 2);
        home()->addFiles(library.files);
        home()->addGroups(library.groups);
        checkModels();

        // Each query starts from the rows the previous one left, so the list has to shrink, grow
        // again and change to unrelated matches through row changes alone.
        for (const QString &query : {"1", "12", "123", "12", "", "series 3", "zzz", ""}) {
            home()->setSearchQuery(query);
            checkModels();
        }
        // Ends on tab 0, so the sorting and editing below run there.
        for (int tab : {1, 2, 0}) {
            home()->setTab(tab);
            checkModels();
        }
        for (SortOrder order : enumValues<SortOrder>()) {
            home()->setSortOrder(order);
            checkModels();
        }
        home()->deleteFiles({library.files.at(10)});
        home()->addFiles({film(QStringLiteral("New.mkv"), 2000)});
        checkModels();
        // The counts cover everything since start-up. A single reset would make a view drop its
        // delegates and fail here.
        QCOMPARE(filesReset.count(), 0);
        QCOMPARE(groupsReset.count(), 0);
    }

    void oneAddedOrDeletedRecordIsOneRowChange()
    {
        TestAwait::await(home()->initInBackground());
        // With the oldest first, a newer film lands at the end, which makes its row number
        // predictable.
        home()->setSortOrder(SortOrder::dateOld);
        const Library library = large(50, 0, 0);
        home()->addFiles(library.files);
        auto *model = home()->filesModel();
        // The spies are created after the 50 films are in, so they count only the single changes
        // that follow.
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        home()->addFiles({film(QStringLiteral("Newest.mkv"), 5000)});
        QCOMPARE(inserted.count(), 1);
        // Arguments 1 and 2 of rowsInserted are the first and last new row. The 50 films fill rows
        // 0 to 49, so one appended film is 50 to 50.
        QCOMPARE(inserted.first().at(1).toInt(), 50); // appended at the end of the oldest-first list
        QCOMPARE(inserted.first().at(2).toInt(), 50);

        home()->deleteFiles({library.files.at(0)});
        QCOMPARE(removed.count(), 1);
        // 51 rows less the deleted one leave 50, and the newest film moves up from row 50 to 49.
        QCOMPARE(model->rowCount(), 50);
        QCOMPARE(model->data(model->index(49), MediaFileListModel::NameRole).toString(), QStringLiteral("Newest.mkv"));
        QVERIFY(changed.count() >= 1); // rows kept at the ends are told their records may have changed
    }

    void rolesShowTheRecord()
    {
        TestAwait::await(home()->initInBackground());
        MediaFile f = film(QStringLiteral("Movie.Name.2020.mkv"));
        f.title = QStringLiteral("Movie Name");
        // 1073741824 is 1024 * 1024 * 1024, which the size text shows as "1.0 GB".
        f.size = 1073741824;
        home()->addFiles({f});
        MediaGroup g = series(QStringLiteral("Show"), 3);
        home()->addGroups({g});
        auto *files = home()->filesModel();
        auto *groups = home()->groupsModel();
        const QHash<int, QByteArray> fileRoles = files->roleNames();
        // Roles are looked up by name, as QML delegates do, so a renamed role fails here.
        // QHash::key gives 0 for an unknown name, which is Qt::DisplayRole, not an error.
        auto fileRole = [&](const char *name) { return files->data(files->index(0), fileRoles.key(name)); };
        QCOMPARE(fileRole("displayName").toString(), QStringLiteral("Movie Name"));
        QCOMPARE(fileRole("sizeText").toString(), QStringLiteral("1.0 GB"));
        QCOMPARE(fileRole("format").toString(), QStringLiteral("mkv"));
        QCOMPARE(fileRole("sourceHost").toString(), QStringLiteral("tavrin"));
        QCOMPARE(fileRole("canDownload").toBool(), true);
        // A missing cover must be an invalid variant, not an empty string.
        QVERIFY(!fileRole("coverPath").isValid());
        const QHash<int, QByteArray> groupRoles = groups->roleNames();
        auto groupRole = [&](const char *name) { return groups->data(groups->index(0), groupRoles.key(name)); };
        QCOMPARE(groupRole("name").toString(), QStringLiteral("Show"));
        QCOMPARE(groupRole("episodeCount").toInt(), 3);
        QCOMPARE(groupRole("rating").toDouble(), 8.0);
        QCOMPARE(groupRole("genre").toStringList(), QStringList{QStringLiteral("Drama")});
        QCOMPARE(home()->groupsModel()->groupAt(0)->id, g.id);
        // Only row 0 exists, so asking for row 1 must give nothing instead of reading past the
        // end.
        QVERIFY(!home()->groupsModel()->groupAt(1));
    }
};

QTEST_GUILESS_MAIN(LibraryModelsTest)
#include "LibraryModelsTest.moc"
