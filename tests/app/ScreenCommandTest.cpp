/*
 * Sends show commands to ScreenCommand and checks three results together: the answer text, the
 * router's stack and the group registry. Each case first imports a group into the library without
 * registering it, so that a registry entry found afterwards must come from the command.
 */
#include "app/AppContainer.h"
#include "app/Router.h"
#include "app/ScreenCommand.h"
#include "features/home/HomeNotifier.h"
#include "features/home/MediaGroupRegistry.h"
#include "support/TestAwait.h"
#include "support/LibraryFixtures.h"
#include "support/OfflineSettings.h"
#include "support/TestSupport.h"

#include <QTest>

// `ciravo show PATH` in the running window: which paths open a screen, and how a group screen finds
// its group in the library.
class ScreenCommandTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContainer> m_container;
    // Made anew by init, so its id is known only once a case is about to run.
    MediaGroup m_series;

private Q_SLOTS:
    void init()
    {
        m_container = std::make_unique<TestContainer>(offlineSettings());
        HomeNotifier *home = (*m_container)->home();
        TestAwait::await(home->initInBackground());
        // A group of its own for each case: the registry lives as long as the process.
        static int run = 0;
        // The counter gives each case another name, so an entry left in the registry by an earlier
        // case is not taken for this one.
        m_series = LibraryFixtures::series(QStringLiteral("Screen Command Saga %1").arg(++run), 2);
        TestAwait::await(home->importLibrary({}, {m_series}));
        // The import alone must not register the group, or the check in paths would prove nothing.
        QVERIFY(!MediaGroupRegistry::get(m_series.id));
    }
    void cleanup() { m_container.reset(); }

    void paths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answer");
        QTest::newRow("episode list of a library group") << "/episode-list/SERIES" << "shown";
        QTest::newRow("film info of a library group") << "/film-info/SERIES" << "shown";
        QTest::newRow("settings") << "/settings" << "shown";
        QTest::newRow("group the library lacks") << "/episode-list/0123abc"
                                                 << "error no group 0123abc in the library";
        QTest::newRow("no such screen") << "/nowhere/at/all" << "error no screen at /nowhere/at/all";
        QTest::newRow("player") << "/video-player/abc" << "error the player opens with `ciravo play`";
    }
    void paths()
    {
        QFETCH(QString, path);
        QFETCH(QString, answer);
        // The data function runs before init, when the group has no id yet, so the rows carry a
        // word that is replaced here.
        path.replace(QStringLiteral("SERIES"), m_series.id);
        Router router;
        const QString got = ScreenCommand::show((*m_container)->home(), &router, QStringLiteral("show ") + path);
        QCOMPARE(got, answer);
        if (answer == QLatin1String("shown")) {
            // The screen goes on top of the root page, which stays below it; a refused path leaves
            // the root alone.
            QCOMPARE(router.stack(), (QStringList{QStringLiteral("/"), path}));
        } else {
            QCOMPARE(router.stack(), QStringList{QStringLiteral("/")});
        }
        // Settings is shown as well but names no group, so the expected registry entry depends on
        // the path and not on the answer.
        const bool groupScreen = path.contains(m_series.id);
        QCOMPARE(MediaGroupRegistry::get(m_series.id).has_value(), groupScreen);
        if (groupScreen)
            QCOMPARE(MediaGroupRegistry::get(m_series.id)->name, m_series.name);
    }

    void onlyShowCommandsAreTaken()
    {
        QVERIFY(ScreenCommand::isShowCommand(QStringLiteral("show /settings")));
        QVERIFY(!ScreenCommand::isShowCommand(QStringLiteral("library-export /tmp/x")));
        // Begins with the same four letters but has no space after them, so a bare prefix test
        // would wrongly take it.
        QVERIFY(!ScreenCommand::isShowCommand(QStringLiteral("shown")));
    }

    void withoutScreensNothingOpens()
    {
        QCOMPARE(ScreenCommand::show((*m_container)->home(), nullptr, QStringLiteral("show /settings")),
                 QStringLiteral("error the window has no screens yet"));
    }
};

QTEST_GUILESS_MAIN(ScreenCommandTest)
#include "ScreenCommandTest.moc"
