// The drive explorer on the development back end's PikPak drive (the demo account, its token in a
// real Secret Service): the root and its folders, the folder of 150 items read in two pages, a
// failing listing shown with its retry, a failing further page that keeps the rows, and the confirm
// into the library store.

#include "core/storage/TokenStorage.h"
#include "features/drive_explorer/DriveExplorerModel.h"
#include "features/drive_explorer/DriveExplorers.h"
#include "features/home/HomeNotifier.h"
#include "support/DevServer.h"
#include "support/SessionTestSupport.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using TestAwait::await;

namespace {

const QString kEmail = QStringLiteral("pikpak@ciravo.test");
const QString kPassword = QStringLiteral("pikpak-pass-123");
const QString kListing = QStringLiteral("/pikpak-drive/drive/v1/files");

} // namespace

class PikPakExplorerTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    BackendTestProfile m_profile;

    DriveExplorerModel *explorer() { return (*m_profile.container)->driveExplorers()->pikpak(); }
    HomeNotifier *library() { return (*m_profile.container)->home(); }
    // Folder pages asked of the host (file links sit under the same path, with the file's id).
    int listings()
    {
        return int(m_server.requests(kListing).size() - m_server.requests(kListing + QStringLiteral("/")).size());
    }

    QStringList rowNames()
    {
        QStringList names;
        DriveEntriesModel *rows = explorer()->entries();
        for (int row = 0; row < rows->rowCount(); ++row)
            names.append(rows->data(rows->index(row), DriveEntriesModel::NameRole).toString());
        return names;
    }
    int rowOf(const QString &name)
    {
        const int row = int(rowNames().indexOf(name));
        if (row < 0)
            qWarning() << "no row" << name << "in" << rowNames();
        return row;
    }
    void waitForListing() { QTRY_VERIFY_WITH_TIMEOUT(!explorer()->loading(), 15000); }
    void failNextListings(int times)
    {
        m_server.addFault(QJsonObject{{"path", kListing}, {"method", "GET"}, {"status", 500}, {"times", times}});
    }
    void openDramaBox()
    {
        explorer()->start();
        waitForListing();
        explorer()->openFolder(rowOf("Drama.Box"));
        QVERIFY(explorer()->loading());
        waitForListing();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void init()
    {
        m_profile.begin(m_server);
        m_profile.secrets.keep(kPassword);
        await((*m_profile.container)->tokenStorage()->savePikPakCredentials(kEmail, kPassword));
    }
    void cleanup() { m_profile.end(); }

    void startsAtTheRootOfTheDrive()
    {
        explorer()->start();
        QVERIFY(explorer()->loading());
        waitForListing();
        QCOMPARE(explorer()->error(), QString());
        QCOMPARE(explorer()->breadcrumbNames(), QStringList{"PikPak"});
        QCOMPARE(explorer()->breadcrumbKeys(), QStringList{QString()});
        QVERIFY(explorer()->atRoot());
        QVERIFY(!explorer()->hasMore());
        const QStringList names = rowNames();
        QVERIFY2(names.contains("Drama.Box") && names.contains("Movies") && names.contains("Series"),
                 qPrintable(names.join(", ")));

        // A folder opens by its id; the breadcrumb names it.
        explorer()->openFolder(rowOf("Movies"));
        waitForListing();
        QCOMPARE(explorer()->breadcrumbNames(), (QStringList{"PikPak", "Movies"}));
        QVERIFY(!explorer()->breadcrumbKeys().last().isEmpty());
        // Only video files: the text file and the trashed film are left out.
        QCOMPARE(rowNames(), QStringList{"Glass.Orchard.2021.1080p.mkv"});
    }

    // 150 items: the first page shows 100 and offers more; the second appends the other 50.
    void aLongFolderPagesOnRequest()
    {
        openDramaBox();
        QCOMPARE(explorer()->entries()->rowCount(), 100);
        QCOMPARE(rowNames().first(), QStringLiteral("Drama.Box.E001.mp4"));
        QVERIFY(explorer()->hasMore());

        const int before = listings();
        explorer()->loadMore();
        QVERIFY(explorer()->loadingMore());
        explorer()->loadMore(); // a second press while the page is read asks nothing more
        QTRY_VERIFY_WITH_TIMEOUT(!explorer()->loadingMore(), 15000);
        QCOMPARE(listings(), before + 1);
        QCOMPARE(explorer()->entries()->rowCount(), 150);
        QCOMPARE(rowNames().last(), QStringLiteral("Drama.Box.E150.mp4"));
        QVERIFY(!explorer()->hasMore());
        QCOMPARE(explorer()->error(), QString());

        explorer()->loadMore(); // nothing left
        QVERIFY(!explorer()->loadingMore());
        QCOMPARE(listings(), before + 1);
    }

    // The listing and its one retry after a fresh sign-in fail with a server error, which has no
    // sentence for the user (the screen shows the connection error); no rows; the retry reads the
    // folder again.
    void aFailedListingOffersRetry()
    {
        explorer()->start();
        waitForListing();
        failNextListings(2);
        explorer()->openFolder(rowOf("Movies"));
        waitForListing();
        QVERIFY(explorer()->failed());
        QCOMPARE(explorer()->error(), QString());
        QCOMPARE(explorer()->entries()->rowCount(), 0);
        QCOMPARE(explorer()->breadcrumbNames(), (QStringList{"PikPak", "Movies"}));

        explorer()->retry();
        QVERIFY(explorer()->loading());
        QVERIFY(!explorer()->failed());
        waitForListing();
        QVERIFY(!explorer()->failed());
        QCOMPARE(rowNames(), QStringList{"Glass.Orchard.2021.1080p.mkv"});
    }

    // A listing that the host fails with a sentence of its own for the user (a server error, or
    // its gateway's time-out) shows that sentence, not the connection error.
    void aFailedListingShowsTheHostsSentence_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("server error") << 500 << QStringLiteral("The service is busy, please try again later.");
        QTest::newRow("unavailable") << 503 << QStringLiteral("Hệ thống đang bảo trì, vui lòng thử lại sau.");
        QTest::newRow("gateway time-out") << 504 << QStringLiteral("The request timed out, please try again.");
    }
    void aFailedListingShowsTheHostsSentence()
    {
        QFETCH(int, status);
        QFETCH(QString, sentence);
        explorer()->start();
        waitForListing();
        m_server.addFault(QJsonObject{
            {"path", kListing}, {"method", "GET"}, {"status", status}, {"times", 2},
            {"body", QJsonObject{{"error", "internal"}, {"error_code", 10}, {"error_description", sentence}}}});
        explorer()->openFolder(rowOf("Movies"));
        waitForListing();
        QVERIFY(explorer()->failed());
        QCOMPARE(explorer()->error(), sentence);
        QCOMPARE(explorer()->entries()->rowCount(), 0);
    }

    // A further page that fails keeps the rows shown and the offer of more.
    void aFailedPageKeepsTheRows()
    {
        openDramaBox();
        failNextListings(2);
        explorer()->loadMore();
        QTRY_VERIFY_WITH_TIMEOUT(!explorer()->loadingMore(), 15000);
        QCOMPARE(explorer()->entries()->rowCount(), 100);
        QVERIFY(explorer()->hasMore());
        QCOMPARE(explorer()->error(), QString());

        explorer()->loadMore();
        QTRY_VERIFY_WITH_TIMEOUT(!explorer()->loadingMore(), 15000);
        QCOMPARE(explorer()->entries()->rowCount(), 150);
    }

    void withoutAnAccountTheListingSaysSo()
    {
        await((*m_profile.container)->tokenStorage()->deletePikPakCredentials());
        explorer()->start();
        waitForListing();
        QVERIFY(explorer()->failed());
        QCOMPARE(explorer()->error(), QStringLiteral("Chưa cấu hình tài khoản PikPak VIP. Hãy vào Cài đặt để thiết lập."));
        QCOMPARE(m_server.requests(QStringLiteral("/pikpak-")).size(), 0);
    }

    // A file of the second page and a folder of the root: a film and a group of PikPak paths.
    void confirmAddsFilesAndFolders()
    {
        openDramaBox();
        explorer()->loadMore();
        QTRY_VERIFY_WITH_TIMEOUT(!explorer()->loadingMore(), 15000);
        explorer()->toggle(rowOf("Drama.Box.E150.mp4"));
        explorer()->openCrumb(0);
        waitForListing();
        explorer()->toggle(rowOf("Movies"));
        QCOMPARE(explorer()->selectedCount(), 2);

        QSignalSpy closing(explorer(), &DriveExplorerModel::closeRequested);
        explorer()->confirm();
        QCOMPARE(closing.count(), 1);
        const QList<MediaFile> files = library()->state().movieFiles();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().name, QStringLiteral("Drama.Box.E150.mp4"));
        QVERIFY(files.first().path.startsWith("pikpak:file:"));
        QCOMPARE(files.first().id, MediaGroup::idFromPath(files.first().path));
        bool movies = false;
        for (const MediaGroup &g : library()->state().tvGroups())
            movies |= g.name == "Movies" && g.folderPath.startsWith("pikpak:folder:");
        QVERIFY(movies);
    }
};

QTEST_GUILESS_MAIN(PikPakExplorerTest)
#include "PikPakExplorerTest.moc"
