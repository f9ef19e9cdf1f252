#include "app/Router.h"

#include <QSignalSpy>
#include <QTest>

class RouterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void match_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("param");
        QTest::newRow("root") << "/" << "gate" << "";
        QTest::newRow("player") << "/video-player/abc123" << "videoPlayer" << "abc123";
        QTest::newRow("episodes") << "/episode-list/g1" << "episodeList" << "g1";
        QTest::newRow("film info") << "/film-info/g2" << "filmInfo" << "g2";
        QTest::newRow("settings") << "/settings" << "settings" << "";
        QTest::newRow("settings with query") << "/settings?section=profile" << "settings" << "";
        QTest::newRow("id is decoded") << "/film-info/a%20b" << "filmInfo" << "a b";
        QTest::newRow("missing id") << "/film-info/" << "notFound" << "/film-info/";
        QTest::newRow("extra segment") << "/film-info/a/b" << "notFound" << "/film-info/a/b";
        QTest::newRow("unknown") << "/nowhere" << "notFound" << "/nowhere";
        QTest::newRow("empty") << "" << "notFound" << "";
        QTest::newRow("settings subpath") << "/settings/x" << "notFound" << "/settings/x";
    }

    void match()
    {
        QFETCH(QString, path);
        QFETCH(QString, route);
        QFETCH(QString, param);
        const RouteMatch m = Router::match(path);
        QCOMPARE(m.route, route);
        QCOMPARE(m.param, param);
    }

    void stackOperations()
    {
        Router router;
        QSignalSpy changed(&router, &Router::stackChanged);
        QCOMPARE(router.currentPath(), QStringLiteral("/"));
        router.push(QStringLiteral("/settings"), QStringLiteral("profile")); // the extra value is not kept
        router.push(QStringLiteral("/film-info/x"));
        QCOMPARE(router.stack(), (QStringList{"/", "/settings", "/film-info/x"}));
        QVERIFY(router.pop());
        QCOMPARE(router.currentPath(), QStringLiteral("/settings"));
        QVERIFY(router.pop());
        QVERIFY(!router.pop()); // the first page stays
        router.go(QStringLiteral("/episode-list/y"));
        QCOMPARE(router.stack(), QStringList{"/episode-list/y"});
        QCOMPARE(changed.count(), 5);
    }
};

QTEST_GUILESS_MAIN(RouterTest)
#include "RouterTest.moc"
