/*
 * Drives the real application window: loads Main.qml, opens a generated clip through the player
 * route and checks the picture, the track sheets and the position saved afterwards. The playback
 * engine and the clips are prepared once, while each test builds its own QML engine on top of the
 * one shared TestContainer. Items are found by objectName in the visual tree. Loading, rendering
 * and playback advance on the event loop, so most steps are polled with a timeout before the next
 * one relies on them.
 */
#include "TestPaths.h"
#include "PlayerHarness.h"
#include "support/StoredRows.h"
#include "support/MediaClips.h"
#include "support/TestSupport.h"

#include "app/EngineSetup.h"
#include "app/Router.h"
#include "core/storage/PreferencesStore.h"
#include "features/video_player/MediaPlayer.h"
#include "app/PlayerLaunch.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

using namespace PlayerTesting;

namespace {

// Walks childItems(), the visual tree, depth first and returns the first item whose type and
// objectName both fit. A null root gives null, so the search can be polled while the scene is
// still being built. The scene keeps ownership of the result.
template<typename T>
T *findItem(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    if (auto *match = qobject_cast<T *>(root); match && root->objectName() == objectName)
        return match;
    for (QQuickItem *child : root->childItems()) {
        if (T *found = findItem<T>(child, objectName))
            return found;
    }
    return nullptr;
}

// Every text shown under an item (labels of rows, headings).
QStringList textsUnder(QQuickItem *root)
{
    QStringList texts;
    if (!root)
        return texts;
    // The class name is matched by substring because QML types have names such as QQuickText.
    // isVisible() is the effective visibility, so a label inside a hidden parent is left out as
    // well.
    if (root->isVisible() && root->metaObject()->indexOfProperty("text") >= 0 && (QByteArray(root->metaObject()->className()).contains("Text") || QByteArray(root->metaObject()->className()).contains("Label")))
        texts.append(root->property("text").toString());
    for (QQuickItem *child : root->childItems())
        texts.append(textsUnder(child));
    return texts;
}

// How many opaque pixels of the image are close to each pure colour of the test picture's bars.
int barColoursSeen(const QImage &image)
{
    const QList<QColor> bars{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    int seen = 0;
    for (const QColor &bar : bars) {
        int count = 0;
        // Only every fourth pixel each way is looked at, one in sixteen, so a count above 200
        // stands for roughly 3200 pixels of one colour. A few stray pixels therefore never make a
        // bar.
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) {
                const QColor c = image.pixelColor(x, y);
                // The tolerance leaves room for lossy encoding and YUV conversion: (20, 230, 10)
                // still counts as green, (0, 200, 0) does not because it is 55 off.
                if (c.alpha() == 255 && qAbs(c.red() - bar.red()) < 40 && qAbs(c.green() - bar.green()) < 40 && qAbs(c.blue() - bar.blue()) < 40)
                    ++count;
            }
        }
        if (count > 200)
            ++seen;
    }
    return seen;
}

} // namespace

class PlayerPageTest : public QObject {
    Q_OBJECT

    TestContainer m_container;
    QTemporaryDir m_clipDir;
    std::unique_ptr<MediaClips> m_clips;

    static QString outputFile(const QString &name)
    {
        // The folder is created on demand. The prefix keeps the pictures of the two graphics modes
        // apart: player-page.png becomes software-player-page.png under software rendering.
        const QString dir = QStringLiteral(CIRAVO_BIN_DIR "/../test-output");
        QDir().mkpath(dir);
        return dir + QLatin1Char('/') + (softwareGraphics() ? QStringLiteral("software-") : QString()) + name;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
        // without an engine or clips.
        QVERIFY2(prepareEngine(&error), qPrintable(error));
        QVERIFY2(MediaClips::generate(m_clipDir.path(), &error), qPrintable(error));
        m_clips = std::make_unique<MediaClips>(m_clipDir.path());
    }

    // The player route shows a real video frame; its sheets list the engine's tracks; leaving the
    // route closes the player, which saves where it was.
    void playsInTheWindow()
    {
        QQmlApplicationEngine engine;
        configureQmlEngine(engine);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Ciravo/app/Main.qml")));
        // A QML file that fails to load leaves this list empty, so the size is checked before
        // constFirst() is called on it.
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(findItem<QQuickItem>(window->contentItem(), QStringLiteral("routeStack")), 10000);

        QVERIFY(PlayerLaunch::open(engine, *m_container->videoPlayers(), {m_clips->tracks()}));
        // The surface made for the scene graph's graphics API.
        QQuickItem *surface = nullptr;
        // The assignment is part of the polled expression, so surface ends up holding the item
        // found by the last attempt.
        QTRY_VERIFY_WITH_TIMEOUT((surface = findItem<QQuickItem>(window->contentItem(), QStringLiteral("videoSurface"))), 10000);
        // Confirms the scene graph really runs on the requested API. A silent fallback to another
        // one would make the expected surface class below wrong.
        QCOMPARE(window->rendererInterface()->graphicsApi(),
                 softwareGraphics() ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL);
        const char *expectedSurface = softwareGraphics() ? "SoftwareVideoSurface" : "VideoSurface";
        QCOMPARE(surface->metaObject()->className(), expectedSurface);
        QTRY_VERIFY_WITH_TIMEOUT(surface->property("player").value<MediaPlayer *>(), 5000);
        MediaPlayer *player = surface->property("player").value<MediaPlayer *>();
        QSignalSpy firstFrame(player, &MediaPlayer::firstFrameRendered);
        // The spy is attached only after the player was found, so the first frame may already have
        // been shown and its signal missed. A position past 0.5 s is accepted as proof instead.
        QTRY_VERIFY_WITH_TIMEOUT(firstFrame.count() > 0 || player->position() > 0.5, 15000);
        // Playing past 1 s here is what lets the test demand a saved position of at least 1.0 at
        // its end.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 1.0, 10000);

        const QImage frame = window->grabWindow();
        QVERIFY(frame.save(outputFile(QStringLiteral("player-page.png"))));
        // The middle of the picture, between the controls' shades at the top and the bottom.
        const QRect video = surface->mapRectToScene(surface->boundingRect()).toRect();
        // Cuts a third off the top and the bottom: a surface 720 high keeps the 240 rows in its
        // middle.
        const QRect middle = video.adjusted(0, video.height() / 3, 0, -video.height() / 3);
        QVERIFY2(barColoursSeen(frame.copy(middle)) >= 5, "the window does not show the test picture");

        auto *subtitles = findItem<QQuickItem>(window->contentItem(), QStringLiteral("subtitleButton"));
        QVERIFY(subtitles);
        // A popup is a QObject but not an item, so findItem cannot reach it; findChild searches
        // the button's object tree instead.
        QObject *sheet = subtitles->findChild<QObject *>(QStringLiteral("subtitleSheet"));
        QVERIFY(sheet);
        QMetaObject::invokeMethod(sheet, "open");
        // "opened" turns true only when the opening transition has finished, so the texts and the
        // screenshot belong to a settled sheet. Likewise "visible" turns false only after the
        // closing transition.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->property("opened").toBool(), 3000);
        QQuickItem *sheetContent = qvariant_cast<QQuickItem *>(sheet->property("contentItem"));
        const QStringList shown = textsUnder(sheetContent);
        for (const char *expected : {"Subtitle", "Thêm subtitle từ file", "Font size", "65", "Nền phụ đề", "Tắt",
                                     "Tiếng Việt (Track 1)", "English — Signs", "SRT", "ASS"})
            QVERIFY2(shown.contains(QString::fromUtf8(expected)), qPrintable(shown.join(QStringLiteral(" | "))));
        QVERIFY(window->grabWindow().save(outputFile(QStringLiteral("player-subtitle-sheet.png"))));
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->property("visible").toBool(), 3000);

        auto *audio = findItem<QQuickItem>(window->contentItem(), QStringLiteral("audioButton"));
        QVERIFY(audio && audio->isVisible());
        QObject *audioSheet = audio->findChild<QObject *>(QStringLiteral("audioSheet"));
        QMetaObject::invokeMethod(audioSheet, "open");
        QTRY_VERIFY_WITH_TIMEOUT(audioSheet->property("opened").toBool(), 3000);
        const QStringList audioShown = textsUnder(qvariant_cast<QQuickItem *>(audioSheet->property("contentItem")));
        for (const char *expected : {"Audio", "Auto", "English — Director's commentary", "Tiếng Việt (Track 2)"})
            QVERIFY2(audioShown.contains(QString::fromUtf8(expected)), qPrintable(audioShown.join(QStringLiteral(" | "))));
        QMetaObject::invokeMethod(audioSheet, "close");
        QTRY_VERIFY_WITH_TIMEOUT(!audioSheet->property("visible").toBool(), 3000);

        // Leaving the route closes the player; the controller saves once more as it goes.
        const int routerType = qmlTypeId("Ciravo", 1, 0, "Router");
        auto *router = engine.singletonInstance<Router *>(routerType);
        QVERIFY(router->pop());
        // The row is looked up by file name, not by path. Waiting for has_value() also makes it
        // valid to dereference the optional on the next line.
        QTRY_VERIFY_WITH_TIMEOUT(StoredRows(m_container->library()).position(QStringLiteral("tracks.mkv")).has_value(), 5000);
        QVERIFY(*StoredRows(m_container->library()).position(QStringLiteral("tracks.mkv")) >= 1.0);
    }

    // An id that nobody registered shows the error text instead of a player.
    void unknownFileShowsTheError()
    {
        QQmlApplicationEngine engine;
        configureQmlEngine(engine);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Ciravo/app/Main.qml")));
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(findItem<QQuickItem>(window->contentItem(), QStringLiteral("routeStack")), 10000);
        auto *router = engine.singletonInstance<Router *>(qmlTypeId("Ciravo", 1, 0, "Router"));
        // Pushes the route directly instead of going through PlayerLaunch::open, so nothing has
        // registered this id.
        router->push(QStringLiteral("/video-player/0000000000000000000000000000000000000000"));
        QQuickItem *errorView = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((errorView = findItem<QQuickItem>(window->contentItem(), QStringLiteral("errorView"))) && errorView->isVisible(), 5000);
        QVERIFY(textsUnder(errorView).contains(QStringLiteral("Không tìm thấy file")));
    }
};

QTEST_MAIN(PlayerPageTest)
#include "PlayerPageTest.moc"
