/*
 * Checks how a path becomes a page and how the stack of paths is kept, from the plain table up to
 * live QML. Rows of paths are matched without an engine, then every page the table lists is
 * compiled. After that RouteStack.qml is created and driven through the engine's own Router
 * singleton, to see that the visible page follows its calls. The last test works on a bare Router
 * and counts its change signals. Each test builds what it needs, so they share no state.
 */
#include "app/EngineSetup.h"
#include "app/Router.h"
#include "support/OfflineSettings.h"
#include "support/TestSupport.h"

#include <QQmlComponent>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin needs this reference, or the linker may leave it out and the
// module's types would not be registered.
Q_IMPORT_QML_PLUGIN(CiravoPlugin)

namespace {

// Builds the resource address of a module file: page("app/RouteStack.qml") gives
// qrc:/qt/qml/Ciravo/app/RouteStack.qml.
QUrl page(const char *file)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Ciravo/") + QLatin1String(file));
}

const QUrl kPlaceholder = page("app/RoutePlaceholder.qml");

// The texts of the visible Text items under an item, in tree order.
QStringList textsUnder(QQuickItem *item)
{
    // A hidden item ends the walk for its whole subtree. A null item gives an empty list, so
    // polling checks may call this before there is a current page.
    QStringList texts;
    if (!item || !item->isVisible())
        return texts;
    // The class is compared by name because QQuickText belongs to Qt's private headers; types
    // derived from it match as well.
    if (item->inherits("QQuickText"))
        texts.append(item->property("text").toString());
    for (QQuickItem *child : item->childItems())
        texts += textsUnder(child);
    return texts;
}

} // namespace

class RouterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void match_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<QVariantMap>("properties");
        const QUrl notFound = page("app/NotFoundPage.qml");
        // The page opened for the root is the gate, and the home screen travels in its properties
        // together with properties of its own.
        QTest::newRow("root, behind the device check")
            << "/" << "home" << "" << page("app/gate/DeviceGate.qml")
            << QVariantMap{{"page", page("features/home/HomeScreen.qml")}, {"pageProperties", QVariantMap{}}};
        QTest::newRow("player") << "/video-player/abc123" << "videoPlayer" << "abc123"
                                << page("features/video_player/VideoPlayerScreen.qml")
                                << QVariantMap{{"fileId", "abc123"}};
        const QUrl episodes = page("features/episode_list/EpisodeListScreen.qml");
        const QUrl filmInfo = page("features/film_info/FilmInfoScreen.qml");
        QTest::newRow("episodes") << "/episode-list/g1" << "episodeList" << "g1" << episodes
                                  << QVariantMap{{"groupId", "g1"}};
        QTest::newRow("film info") << "/film-info/g2" << "filmInfo" << "g2" << filmInfo << QVariantMap{{"groupId", "g2"}};
        const QUrl settings = page("features/settings/SettingsScreen.qml");
        QTest::newRow("settings") << "/settings" << "settings" << "" << settings << QVariantMap();
        // The query is cut off before matching and reaches neither the parameter nor the page's
        // properties.
        QTest::newRow("settings with query") << "/settings?section=profile" << "settings" << "" << settings
                                             << QVariantMap();
        QTest::newRow("fragment") << "/film-info/g2#top" << "filmInfo" << "g2" << filmInfo
                                  << QVariantMap{{"groupId", "g2"}};
        QTest::newRow("id is decoded") << "/film-info/a%20b" << "filmInfo" << "a b" << filmInfo
                                       << QVariantMap{{"groupId", "a b"}};
        // The path has to be split into segments before it is decoded. Decoded first, a%2Fb would
        // become two segments and end as not found, like /film-info/a/b below.
        QTest::newRow("encoded slash stays in the id")
            << "/video-player/a%2Fb" << "videoPlayer" << "a/b"
            << page("features/video_player/VideoPlayerScreen.qml") << QVariantMap{{"fileId", "a/b"}};
        // For a path without a match, the parameter and the "path" property both carry the path as
        // given, so the page can show it.
        QTest::newRow("missing id") << "/film-info/" << "notFound" << "/film-info/" << notFound
                                    << QVariantMap{{"path", "/film-info/"}};
        QTest::newRow("no id segment") << "/film-info" << "notFound" << "/film-info" << notFound
                                       << QVariantMap{{"path", "/film-info"}};
        QTest::newRow("extra segment") << "/film-info/a/b" << "notFound" << "/film-info/a/b" << notFound
                                       << QVariantMap{{"path", "/film-info/a/b"}};
        QTest::newRow("unknown") << "/nowhere" << "notFound" << "/nowhere" << notFound
                                 << QVariantMap{{"path", "/nowhere"}};
        QTest::newRow("empty") << "" << "notFound" << "" << notFound << QVariantMap{{"path", ""}};
        QTest::newRow("relative") << "settings" << "notFound" << "settings" << notFound
                                  << QVariantMap{{"path", "settings"}};
        QTest::newRow("settings subpath") << "/settings/x" << "notFound" << "/settings/x" << notFound
                                          << QVariantMap{{"path", "/settings/x"}};
        // A slash at the end is not dropped: it makes a different path, which has no route.
        QTest::newRow("trailing slash") << "/settings/" << "notFound" << "/settings/" << notFound
                                        << QVariantMap{{"path", "/settings/"}};
    }

    void match()
    {
        QFETCH(QString, path);
        QFETCH(QString, route);
        QFETCH(QString, param);
        // This local variable hides the helper function page() for the rest of the function.
        QFETCH(QUrl, page);
        QFETCH(QVariantMap, properties);
        const RouteMatch m = Router::match(path);
        QCOMPARE(m.route, route);
        QCOMPARE(m.param, param);
        QCOMPARE(m.page, page);
        QCOMPARE(m.properties, properties);
    }

    // Each page the table names is a QML file of the module that compiles, so a mistyped row fails here
    // rather than on the first visit to its screen.
    void everyPageCompiles()
    {
        QQmlEngine engine;
        configureQmlEngine(engine);
        const QList<QUrl> pages = RouteTable::pages();
        // These two are looked for by name, so that a list lacking them cannot let them go
        // uncompiled unnoticed.
        QVERIFY(pages.contains(page("app/NotFoundPage.qml")));
        QVERIFY(pages.contains(kPlaceholder));
        for (const QUrl &url : pages) {
            QQmlComponent component(&engine, url);
            // A component from a qrc address loads synchronously by default, so its status is
            // final here and no waiting is needed.
            QVERIFY2(component.status() == QQmlComponent::Ready,
                     qPrintable(url.toString() + QLatin1Char(' ') + component.errorString()));
        }
    }

    // The stack of pages follows the router: a screen not built yet shows its placeholder with the
    // route and id, an unknown path the not-found page; going back shows the page below again.
    void routeStackShowsTheTablesPages()
    {
        // Declared first and so destroyed last: the container outlives the engine and the pages
        // created from it.
        TestContainer c(offlineSettings());
        QQmlEngine engine;
        configureQmlEngine(engine);
        // The pages use the singleton that belongs to this engine. A Router constructed here would
        // be another object, and the stack would not follow it.
        auto *router = engine.singletonInstance<Router *>(qmlTypeId("Ciravo", 1, 0, "Router"));
        QVERIFY(router);
        // The path is set before the stack is created, so this is its first page. The id arrives
        // decoded, as "g 1".
        router->go(QStringLiteral("/film-info/g%201"));
        QQmlComponent component(&engine, page("app/RouteStack.qml"));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *stack = root->findChild<QObject *>(QStringLiteral("routeStack"));
        QVERIFY(stack);
        // Reads the property anew at each call, because the current item changes with each
        // navigation and may be null at first.
        const auto current = [&] { return qvariant_cast<QQuickItem *>(stack->property("currentItem")); };
        // The film-info page of a group nobody registered says so.
        QTRY_COMPARE(current() ? current()->property("groupId").toString() : QString(), QStringLiteral("g 1"));
        QTRY_VERIFY(textsUnder(current()).contains(QStringLiteral("Không tìm thấy thông tin")));

        router->push(QStringLiteral("/nowhere?x=1"));
        // The stack is polled rather than read once, as QML may need some turns of the event loop
        // to follow the router.
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QTRY_VERIFY2(textsUnder(current()).contains(QStringLiteral("/nowhere")), qPrintable(textsUnder(current()).join('|')));

        QVERIFY(router->pop());
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        QTRY_COMPARE(current()->property("groupId").toString(), QStringLiteral("g 1"));

        // A replaced page goes; the pages under it stay as they were (the same items).
        const QPointer<QQuickItem> first = current();
        router->push(QStringLiteral("/episode-list/e1"));
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        router->replace(QStringLiteral("/episode-list/e2"));
        QTRY_COMPARE(current()->property("groupId").toString(), QStringLiteral("e2"));
        // A replacement keeps the depth at 2, whereas a second push would have made it 3.
        QCOMPARE(stack->property("depth").toInt(), 2);
        QVERIFY(router->pop());
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        // A QPointer becomes null when its object is destroyed, so this shows that the page below
        // was kept and not created again.
        QVERIFY(first);
        QCOMPARE(current(), first.data());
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
        // A refused pop leaves the stack as it is and emits nothing, which the count at the end
        // relies on.
        QVERIFY(!router.pop()); // the first page stays
        // go drops whatever the stack held and leaves the new path as its only entry.
        router.go(QStringLiteral("/episode-list/y"));
        QCOMPARE(router.stack(), QStringList{"/episode-list/y"});
        router.push(QStringLiteral("/video-player/a"));
        router.replace(QStringLiteral("/video-player/b"));
        QCOMPARE(router.stack(), (QStringList{"/episode-list/y", "/video-player/b"}));
        // Two pushes, two pops that succeed, one go, one push and one replace make 7.
        QCOMPARE(changed.count(), 7);
    }
};

// Qt Quick items need a GUI application, so the guiless main would not do here.
QTEST_MAIN(RouterTest)
#include "RouterTest.moc"
