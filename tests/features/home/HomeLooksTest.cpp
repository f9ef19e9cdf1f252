/*
 * Renders the real main window with prepared libraries, checks the layout of the tiles and saves a
 * picture of each case. Every data row writes its records into the store, loads the QML, sets
 * theme, size and view mode, and waits until the library is loaded before it looks at the tiles.
 * The posters are painted once into a temporary folder and shared by all rows. The order matters:
 * the records have to be stored before the engine starts the screen, and the window has to be
 * exposed before it is measured or grabbed.
 */
#include "TestPaths.h"
#include "support/StoredRows.h"
#include "support/DevServer.h"
#include "support/LibraryFixtures.h"
#include "support/QuickItemSearch.h"
#include "support/TestSupport.h"

#include "app/EngineSetup.h"
#include "core/storage/PreferencesStore.h"
#include "core/theme/LocaleNotifier.h"
#include "core/theme/ThemeModeNotifier.h"
#include "features/home/HomeNotifier.h"
#include "core/library/LibraryStorage.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

// The delegates of a view that are shown, with their names.
QList<QQuickItem *> shownTiles(QQuickItem *view)
{
    // The view's content item also holds children that are not delegates; only visible ones with a
    // valid tileId property count. A missing view or content item gives an empty list.
    QList<QQuickItem *> tiles;
    auto *content = view ? qvariant_cast<QQuickItem *>(view->property("contentItem")) : nullptr;
    if (!content)
        return tiles;
    for (QQuickItem *child : content->childItems()) {
        if (child->isVisible() && child->property("tileId").isValid())
            tiles.append(child);
    }
    return tiles;
}

// A few posters on the disk (the covers of the library's records), every third record without one.
QStringList makePosters(const QString &dir)
{
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        QImage poster(400, 600, QImage::Format_RGB32);
        // The hue moves by 30 degrees per poster, and the disc has the opposite hue: poster 7 has
        // 210 and its disc (210 + 180) % 360 = 30. This makes covers easy to tell apart in the
        // pictures.
        poster.fill(QColor::fromHsv(i * 30, 120, 150));
        QPainter painter(&poster);
        painter.setBrush(QColor::fromHsv((i * 30 + 180) % 360, 90, 220));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(200, 250), 130, 130);
        // The painter has to let go of the image before the image is saved and destroyed.
        painter.end();
        paths.append(dir + QStringLiteral("/poster-%1.jpg").arg(i));
        poster.save(paths.constLast(), "JPG", 85);
    }
    return paths;
}

// Content with no branch of its own, such as "empty", gives a library without records.
LibraryFixtures::Library libraryOf(const QString &content, const QStringList &posters)
{
    LibraryFixtures::Library library;
    // The name is the number of files in total: 20000 and 1000 times 10 make 30000.
    if (content == QLatin1String("30000"))
        library = LibraryFixtures::large(20000, 1000, 10);
    if (content == QLatin1String("long")) {
        library.groups.append(LibraryFixtures::series(
            QStringLiteral("Một bộ phim truyền hình có cái tên rất dài, dài đến mức không thể nào hiện hết trên một ô"), 12, 3));
        library.groups.append(LibraryFixtures::series(QStringLiteral("Ngắn"), 0, 2));
        library.files.append(LibraryFixtures::film(
            QStringLiteral("The.Extraordinarily.Long.Title.Of.A.Film.That.Keeps.Going.And.Going.2023.2160p.WEB-DL.mkv"), 1));
        // A name without spaces offers no place to break the line, unlike the dotted and the
        // spaced names above.
        library.files.append(LibraryFixtures::film(QStringLiteral("Supercalifragilisticexpialidocious_Without_Any_Spaces_At_All_2020.mp4"), 0));
    }
    // Films 2, 5, 8 and so on get no cover, so tiles with and without a picture stand side by
    // side. The others take the posters in turn: film 13 gets poster 13 % 12 = 1.
    for (qsizetype i = 0; i < library.files.size(); ++i)
        library.files[i].coverPath = i % 3 == 2 ? std::nullopt : std::optional<QString>(posters.at(i % posters.size()));
    // Series leave out a different third than films do, and step through the posters by five:
    // series 2 gets poster 10.
    for (qsizetype i = 0; i < library.groups.size(); ++i)
        library.groups[i].coverPath = i % 3 == 1 ? std::nullopt : std::optional<QString>(posters.at((i * 5) % posters.size()));
    return library;
}

} // namespace

// The home screen as a user sees it, in both themes and both languages, empty and full, as a grid
// and as a list, in a narrow and a wide window, with very long names. Pictures go to
// test-output/home-*.png; each also checks what the layout promises for that width.
class HomeLooksTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // Lives as long as the test object, so the poster paths stay valid for every row; the folder
    // is removed with it.
    QTemporaryDir m_dir;
    QStringList m_posters;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_posters = makePosters(m_dir.path());
    }

    void looks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("viewMode");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Zero columns marks an empty library. In view mode 0 is the grid and 1 the list, so every
        // filled list row expects one column.
        QTest::newRow("dark-en-empty-grid-1200") << true << "en" << "empty" << 0 << 1200 << 0;
        QTest::newRow("light-vi-empty-list-800") << false << "vi" << "empty" << 1 << 800 << 0;
        QTest::newRow("dark-en-30000-grid-1920") << true << "en" << "30000" << 0 << 1920 << 10;
        QTest::newRow("light-vi-30000-grid-800") << false << "vi" << "30000" << 0 << 800 << 4;
        QTest::newRow("light-en-30000-list-1920") << false << "en" << "30000" << 1 << 1920 << 1;
        QTest::newRow("dark-vi-long-grid-800") << true << "vi" << "long" << 0 << 800 << 4;
        QTest::newRow("light-en-long-list-800") << false << "en" << "long" << 1 << 800 << 1;
        QTest::newRow("dark-vi-long-list-1920") << true << "vi" << "long" << 1 << 1920 << 1;
    }
    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(QString, locale);
        QFETCH(QString, content);
        QFETCH(int, viewMode);
        QFETCH(int, width);
        QFETCH(int, columns);

        TestContainer container(m_server.settings());
        const LibraryFixtures::Library library = libraryOf(content, m_posters);
        // Written straight into the store, without the home store's delayed save, so the first
        // load finds the records.
        StoredRows(container->library()).write([&](LibraryDatabase &db) {
            LibraryRows::putFiles(db, library.files);
            LibraryRows::putGroups(db, library.groups);
        });
        container->locale()->setLocale(locale);

        // Declared after the container and therefore destroyed before it, so the QML objects go
        // while the container's objects still exist.
        QQmlApplicationEngine engine;
        configureQmlEngine(engine);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Ciravo/app/Main.qml")));
        // Stays 0 when Main.qml or something it imports fails to load.
        QCOMPARE(engine.rootObjects().size(), 1);
        // The instance belongs to this engine, so the theme can be set only after the engine
        // exists.
        auto *theme = engine.singletonInstance<ThemeModeNotifier *>(qmlTypeId("Ciravo", 1, 0, "ThemeMode"));
        QVERIFY(theme);
        theme->setMode(dark ? ThemeModeNotifier::Mode::Dark : ThemeModeNotifier::Mode::Light);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        // The windows 1200 and 1920 wide are 1000 high, the one 800 wide is 760 high.
        window->resize(width, width > 1000 ? 1000 : 760);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        HomeNotifier *home = container->home();
        // The long limit is for the rows with 30000 files.
        QTRY_VERIFY_WITH_TIMEOUT(home->isInitialized() && !home->state().isLoading(), 20000);
        home->setProperty("viewMode", viewMode);

        QQuickItem *view = nullptr;
        const QString viewName = viewMode == 0 ? QStringLiteral("libraryGrid") : QStringLiteral("libraryList");
        // The assignment inside the condition repeats the search until the view has been created,
        // and keeps the result for the checks below.
        QTRY_VERIFY_WITH_TIMEOUT((view = findNamed(window->contentItem(), viewName)), 5000);
        if (columns == 0) {
            // The empty library shows its empty state in place of the tiles.
            QTRY_VERIFY(!view->isVisible());
            QVERIFY(shownTiles(view).isEmpty());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 5000);
            const QList<QQuickItem *> tiles = shownTiles(view);
            // As many tiles side by side as the width allows, each starting inside the window, and
            // only about a screenful of them made.
            QVERIFY(!tiles.isEmpty());
            // Tiles in one column share their left edge, so the number of different edges is the
            // number of columns. Rounding keeps tiny fractions from counting twice.
            QSet<int> lefts;
            for (QQuickItem *tile : tiles) {
                lefts.insert(qRound(tile->x()));
                // One pixel of tolerance for fractional tile widths; on failure the tile's name is
                // printed.
                QVERIFY2(tile->x() + tile->width() <= view->width() + 1, qPrintable(tile->property("name").toString()));
            }
            QCOMPARE(lefts.size(), columns);
            // Far below the thousands of records, so a view that built all its tiles at once would
            // fail here.
            QVERIFY2(tiles.size() < 200, qPrintable(QString::number(tiles.size())));
        }
        QTest::qWait(600); // covers decoded, transitions over
        const QString dir = QStringLiteral(CIRAVO_BIN_DIR "/../test-output");
        QDir().mkpath(dir);
        // The data tag names the picture, for example home-dark-en-empty-grid-1200.png, so each
        // row writes its own file.
        QVERIFY(window->grabWindow().save(dir + QStringLiteral("/home-") + QLatin1String(QTest::currentDataTag()) + QStringLiteral(".png")));
    }
};

QTEST_MAIN(HomeLooksTest)
#include "HomeLooksTest.moc"
