// The drive explorer on a real WebDAV server (rclone on 127.0.0.1) over a small folder tree:
// navigation and breadcrumb, ticks that survive navigation, the error and its retry, and the
// confirm into the library store.

#include "core/storage/TokenStorage.h"
#include "core/utils/AsyncValue.h"
#include "features/drive_explorer/DriveExplorerModel.h"
#include "features/drive_explorer/DriveExplorers.h"
#include "features/home/HomeNotifier.h"
#include "support/FileTree.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"
#include "support/WebDavServer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using TestAwait::await;

namespace {

const QString kUser = QStringLiteral("nas-user");
const QString kPassword = QStringLiteral("nas-pass-31Xk");

} // namespace

// Each test drives a new container against one shared server and folder tree. The tests only read
// the tree, so their order does not matter; ticks, breadcrumb and library belong to the container
// and go with it.
class WebDavExplorerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Declared after m_root and so destroyed before it: the server object is gone by the time the
    // temporary folder it serves is removed.
    WebDavServerProcess m_server;
    std::unique_ptr<TestContainer> m_container;

    // Looked up on each call, since init() replaces the container and a kept pointer would outlive
    // it.
    DriveExplorerModel *explorer() { return (*m_container)->driveExplorers()->webdav(); }
    HomeNotifier *library() { return (*m_container)->home(); }

    // Waits for the save to finish, so a listing started afterwards finds these credentials in the
    // store.
    void storeServer(const QString &password)
    {
        await((*m_container)->tokenStorage()->saveWebDavCredentials(m_server.baseUrl(), kUser, password));
    }
    // The names of the current rows, folders first.
    QStringList rowNames()
    {
        QStringList names;
        DriveEntriesModel *rows = explorer()->entries();
        for (int row = 0; row < rows->rowCount(); ++row)
            names.append(rows->data(rows->index(row), DriveEntriesModel::NameRole).toString());
        return names;
    }
    // Returns -1 for a name that is not shown and logs the rows that are, which explains the
    // failure that follows in the test. A row number holds only for the current listing, so ask
    // again after each navigation.
    int rowOf(const QString &name)
    {
        const int row = int(rowNames().indexOf(name));
        if (row < 0)
            qWarning() << "no row" << name << "in" << rowNames();
        return row;
    }
    bool ticked(const QString &name)
    {
        DriveEntriesModel *rows = explorer()->entries();
        return rows->data(rows->index(rowOf(name)), DriveEntriesModel::SelectedRole).toBool();
    }
    void waitForListing()
    {
        // Keeps the event loop running while it polls, which lets the reply arrive. This works
        // straight after start(), openFolder() or retry() because they raise loading() before they
        // return.
        QTRY_VERIFY(!explorer()->loading());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in this function makes Qt Test skip the test functions, so none of them runs
        // against a half-built tree.
        QVERIFY(m_root.isValid());
        const QString r = m_root.path();
        QVERIFY(writeTreeFile(r + "/Movies/Harbor.Lights.2019.1080p.mkv", 3 * 1024 * 1024 + 300 * 1024));
        QVERIFY(writeTreeFile(r + "/Movies/Paper.Moon.2021.mp4", 2048));
        QVERIFY(writeTreeFile(r + "/Movies/poster.jpg", 10));
        QVERIFY(writeTreeFile(r + "/Series/Tidewater.S01/Tidewater.S01E01.mkv", 100));
        QVERIFY(writeTreeFile(r + "/Series/Tidewater.S01/Tidewater.S01E02.mkv", 100));
        QVERIFY(writeTreeFile(r + "/Series/Tidewater.S01/Extras/Behind.The.Scenes.mp4", 100));
        QVERIFY(writeTreeFile(r + "/Root.Film.2018.avi", 512));
        // The folder is made by itself because it has no file that would bring it into being.
        QDir().mkpath(r + "/Empty Folder");
        QVERIFY2(m_server.start(r, kUser, kPassword), qPrintable(m_server.errorString()));
    }

    void init()
    {
        // Gives each test an explorer with no ticks and a breadcrumb of its own, then stores the
        // valid password. Tests that need other credentials overwrite them before start().
        m_container = std::make_unique<TestContainer>();
        storeServer(kPassword);
    }
    void cleanup() { m_container.reset(); }

    void startsAtTheRoot()
    {
        explorer()->start();
        QVERIFY(explorer()->loading());
        waitForListing();
        QVERIFY(explorer()->error().isEmpty());
        QCOMPARE(explorer()->breadcrumbNames(), QStringList{"NAS"});
        // The key of a crumb is the folder's path on the server, while its name is only for show:
        // the root is "NAS" to the user and "/" to the server.
        QCOMPARE(explorer()->breadcrumbKeys(), QStringList{"/"});
        QVERIFY(explorer()->atRoot());
        QVERIFY(!explorer()->hasMore());
        // Folders first, then the video files; other files are left out.
        QCOMPARE(rowNames(), (QStringList{"Empty Folder", "Movies", "Series", "Root.Film.2018.avi"}));
        QCOMPARE(explorer()->selectedCount(), 0);
    }

    void breadcrumbLeadsBack()
    {
        explorer()->start();
        waitForListing();
        explorer()->openFolder(rowOf("Series"));
        QVERIFY(explorer()->loading());
        waitForListing();
        explorer()->openFolder(rowOf("Tidewater.S01"));
        waitForListing();
        QCOMPARE(explorer()->breadcrumbNames(), (QStringList{"NAS", "Series", "Tidewater.S01"}));
        QCOMPARE(explorer()->breadcrumbKeys(), (QStringList{"/", "/Series", "/Series/Tidewater.S01"}));
        QCOMPARE(rowNames(), (QStringList{"Extras", "Tidewater.S01E01.mkv", "Tidewater.S01E02.mkv"}));

        // The current entry is inert.
        explorer()->openCrumb(2);
        // Index 2 is the last of three crumbs, the folder already shown. No listing starts, so
        // there is nothing to wait for.
        QVERIFY(!explorer()->loading());
        // The root entry drops the two deeper ones.
        explorer()->openCrumb(0);
        waitForListing();
        QCOMPARE(explorer()->breadcrumbNames(), QStringList{"NAS"});
        QCOMPARE(rowNames().first(), QStringLiteral("Empty Folder"));

        // Back goes to the parent, and at the root asks to close.
        explorer()->openFolder(rowOf("Series"));
        waitForListing();
        // The result tells the caller whether the press was used up: true when the explorer went
        // to the parent, false at the root, where the caller has to close.
        QVERIFY(explorer()->back());
        waitForListing();
        QCOMPARE(explorer()->breadcrumbNames(), QStringList{"NAS"});
        QVERIFY(!explorer()->back());
    }

    void emptyFolderHasNoRows()
    {
        explorer()->start();
        waitForListing();
        explorer()->openFolder(rowOf("Empty Folder"));
        waitForListing();
        // An empty folder and a failed listing both have no rows; the empty error text is what
        // tells them apart.
        QCOMPARE(explorer()->entries()->rowCount(), 0);
        QVERIFY(explorer()->error().isEmpty());
        // The key keeps the space as it is, not percent-encoded.
        QCOMPARE(explorer()->breadcrumbKeys().last(), QStringLiteral("/Empty Folder"));
    }

    // Two files ticked in one folder and a folder in another: three items, all of them added.
    void ticksSurviveNavigationAndConfirmAddsThem()
    {
        explorer()->start();
        waitForListing();
        explorer()->openFolder(rowOf("Movies"));
        waitForListing();
        explorer()->toggle(rowOf("Harbor.Lights.2019.1080p.mkv"));
        explorer()->toggle(rowOf("Paper.Moon.2021.mp4"));
        QCOMPARE(explorer()->selectedCount(), 2);
        QVERIFY(ticked("Harbor.Lights.2019.1080p.mkv"));

        explorer()->openCrumb(0);
        waitForListing();
        explorer()->openFolder(rowOf("Series"));
        waitForListing();
        // Ticks the folder itself without opening it, so it counts as one item whatever it holds.
        explorer()->toggle(rowOf("Tidewater.S01"));
        // The two files from Movies still count although their rows are no longer in the model.
        QCOMPARE(explorer()->selectedCount(), 3);

        // A tick taken back, and given again.
        explorer()->toggle(rowOf("Tidewater.S01"));
        QCOMPARE(explorer()->selectedCount(), 2);
        QVERIFY(!ticked("Tidewater.S01"));
        explorer()->toggle(rowOf("Tidewater.S01"));

        // Back in the first folder its two files are still ticked.
        explorer()->openCrumb(0);
        waitForListing();
        explorer()->openFolder(rowOf("Movies"));
        waitForListing();
        QVERIFY(ticked("Harbor.Lights.2019.1080p.mkv"));
        QVERIFY(ticked("Paper.Moon.2021.mp4"));

        QSignalSpy closing(explorer(), &DriveExplorerModel::closeRequested);
        // The check below compares with this count, so it holds whatever the library contains at
        // the start.
        const int filesBefore = int(library()->state().movieFiles().size());
        explorer()->confirm();
        QCOMPARE(closing.count(), 1);
        const QList<MediaFile> files = library()->state().movieFiles();
        QCOMPARE(files.size(), filesBefore + 2);
        QStringList paths;
        for (const MediaFile &f : files)
            paths.append(f.path);
        // A library path is "webdav:" followed by the path on the server.
        QVERIFY(paths.contains("webdav:/Movies/Harbor.Lights.2019.1080p.mkv"));
        QVERIFY(paths.contains("webdav:/Movies/Paper.Moon.2021.mp4"));
        bool groupAdded = false;
        // Ticked files end up among the movie files, a ticked folder among the groups. The loop
        // passes if one group matches in both path and name.
        for (const MediaGroup &g : library()->state().tvGroups())
            groupAdded |= g.folderPath == QLatin1String("webdav:/Series/Tidewater.S01") && g.name == "Tidewater.S01";
        QVERIFY(groupAdded);

        // The next opening starts over.
        explorer()->start();
        // Checked before the listing arrives: start() clears the ticks and the breadcrumb at once.
        QCOMPARE(explorer()->selectedCount(), 0);
        QCOMPARE(explorer()->breadcrumbNames(), QStringList{"NAS"});
        // Lets the running listing end before cleanup() destroys the container.
        waitForListing();
    }

    void nothingTickedAddsNothing()
    {
        explorer()->start();
        waitForListing();
        QSignalSpy closing(explorer(), &DriveExplorerModel::closeRequested);
        const int before = int(library()->state().movieFiles().size());
        explorer()->confirm();
        // With nothing ticked, confirm() must leave the explorer open as well as the library
        // unchanged.
        QCOMPARE(closing.count(), 0);
        QCOMPARE(int(library()->state().movieFiles().size()), before);
    }

    void refusedPasswordShowsErrorUntilRetried()
    {
        storeServer(QStringLiteral("not-the-password"));
        (*m_container)->webdavCredentials()->invalidate();
        explorer()->start();
        waitForListing();
        QCOMPARE(explorer()->error(), QStringLiteral("Sai tài khoản hoặc mật khẩu WebDAV."));
        QCOMPARE(explorer()->entries()->rowCount(), 0);

        // Here nothing is invalidated by hand: retry() alone has to pick up the newly stored
        // password.
        storeServer(kPassword);
        explorer()->retry();
        // retry() drops the old error as soon as it starts, so the message is not shown while the
        // folder is read again.
        QVERIFY(explorer()->loading());
        QVERIFY(explorer()->error().isEmpty());
        waitForListing();
        QVERIFY(explorer()->error().isEmpty());
        QVERIFY(rowNames().contains("Movies"));
    }

    void unreachableServerSaysSo()
    {
        // Relies on nothing listening on this local port, so the connection itself fails before
        // any password is checked.
        await((*m_container)->tokenStorage()->saveWebDavCredentials(QStringLiteral("http://127.0.0.1:9"), kUser, kPassword));
        explorer()->start();
        waitForListing();
        QCOMPARE(explorer()->error(),
                 QStringLiteral("Không thể kết nối NAS. Vui lòng đảm bảo thiết bị đang cùng mạng với NAS."));
    }
};

QTEST_GUILESS_MAIN(WebDavExplorerTest)
#include "WebDavExplorerTest.moc"
