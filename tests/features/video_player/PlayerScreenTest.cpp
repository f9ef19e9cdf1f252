/*
 * Runs the player screen in the real main window and checks it through its VideoPlayerScreenState,
 * the router's stack and the rows kept in the library. Clips are made once; every test gets a new
 * QML engine, emptied preferences and cleared library rows. Most tests copy a clip under a name of
 * their own, register it as a playlist, push the player route and wait until the file is loaded.
 * The container outlives the engines, so a test that changes accounts, theme or language puts them
 * back.
 */
#include "TestPaths.h"
#include "PlayerHarness.h"
#include "support/AccessiblePress.h"
#include "support/QuickItemSearch.h"
#include "support/StoredRows.h"
#include "support/DevServer.h"
#include "support/MediaClips.h"
#include "support/OfflineCopies.h"
#include "support/TestSupport.h"

#include "app/EngineSetup.h"
#include "app/PlayerLaunch.h"
#include "app/Router.h"
#include "core/models/MediaGroup.h"
#include "core/services/FileDownloadService.h"
#include "core/storage/Credentials.h"
#include "core/storage/PreferencesStore.h"
#include "core/utils/AsyncValue.h"
#include "core/storage/TokenStorage.h"
#include "core/theme/LocaleNotifier.h"
#include "core/theme/ThemeModeNotifier.h"
#include "ui/widgets/DesktopFullScreen.h"
#include "core/models/MediaGroup.h"
#include "features/host_accounts/AccountCheck.h"
#include "features/host_accounts/HostAccounts.h"
#include "features/video_player/MediaPlayer.h"
#include "features/video_player/PlayTarget.h"
#include "features/video_player/VideoPlayerController.h"
#include "features/video_player/VideoPlayerRegistry.h"
#include "features/video_player/VideoPlayerScreenState.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

using namespace PlayerTesting;

namespace {

// Depth-first search of the visual tree for the first item with this type and objectName, or null.
// While one page replaces another, both may be in the tree and the first match can be the leaving
// one; screen() avoids that by asking the stack for its current item.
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

// Makes a silent test pattern at 25 frames per second with a key frame at least every 25 frames,
// so a seek has at most about a second to decode. Gives false when ffmpeg is missing, fails or
// takes over 60 s.
bool makeClip(const QString &path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc2=size=320x180:rate=25:duration=%1").arg(seconds),
                  QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                  QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

void sendKey(QWindow *window, int key, bool autoRepeat = false)
{
    // sendEvent delivers at once, without the window system, so the effect of a key can be checked
    // on the next line. autoRepeat marks both events as those of a key held down.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(window, &release);
}

} // namespace

// The player screen in the real window on the real engine: where the address comes from, the
// keyboard, full screen, the end of a file and the next one, saving when the window is left.
class PlayerScreenTest : public QObject {
    Q_OBJECT

    TestContainer m_container;
    QTemporaryDir m_dir;
    std::unique_ptr<MediaClips> m_clips;
    QString m_long;  // 60 s
    QString m_short; // 3 s
    // Created in init() and destroyed in cleanup(); the helpers below dereference it and are valid
    // only in between.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Belongs to the engine, so cleanup() sets it to null once the engine is gone.
    QQuickWindow *m_window = nullptr;

    // The singleton belongs to the current engine, so it is looked up on each call instead of
    // being kept from one test to the next.
    Router *router() const { return m_engine->singletonInstance<Router *>(qmlTypeId("Ciravo", 1, 0, "Router")); }
    VideoPlayerRegistry *registry() const
    {
        return m_engine->singletonInstance<VideoPlayerRegistry *>(qmlTypeId("Ciravo", 1, 0, "VideoPlayerRegistry"));
    }

    // The state of the player screen on top of the route stack.
    VideoPlayerScreenState *screen() const
    {
        // Gives null when there is no stack yet or when the page on top has no playerState, as
        // with a page that is not a player. Callers therefore poll "screen() && ...".
        auto *stack = findItem<QQuickItem>(m_window->contentItem(), QStringLiteral("routeStack"));
        auto *top = stack ? qvariant_cast<QQuickItem *>(stack->property("currentItem")) : nullptr;
        return top ? qvariant_cast<VideoPlayerScreenState *>(top->property("playerState")) : nullptr;
    }

    // Waits until the screen on top plays (its controller has opened the file).
    VideoPlayerScreenState *playingScreen()
    {
        VideoPlayerScreenState *state = nullptr;
        // The predicate assigns state on each attempt, so the screen returned is the one that
        // satisfied it. A screen that ends in an error never loads a file, and the caller gets
        // null after 15 s.
        if (!QTest::qWaitFor([&] { return (state = screen()) && state->player() && state->player()->isLoaded(); }, 15000))
            return nullptr;
        return state;
    }

    MediaFile copyOf(const QString &source, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        // QFile::copy does not overwrite, so an older copy is removed first. The name matters:
        // titles come from it and the tests look up saved positions by it.
        QFile::remove(path);
        QFile::copy(source, path);
        return PlayTarget::mediaFileFor(path);
    }

    // A library record of a host or server file (no copy of its own).
    static MediaFile offlineRecord(const QString &path, const QString &name = QStringLiteral("Offline Film.mp4"))
    {
        MediaFile file;
        file.path = path;
        // The id follows from the path, and the player route carries only the id. Records with
        // different paths are needed wherever two files must be told apart.
        file.id = MediaGroup::idFromPath(path);
        file.name = name;
        file.addedAt = QDateTime::fromSecsSinceEpoch(1700000000);
        return file;
    }

    static QByteArray contentsOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs `files` as the playlist from the first, as the episode list does.
    void openPlaylist(const QList<MediaFile> &files)
    {
        // Registration has to come before the push: the route holds just an id, and an unknown id
        // leads to the error page. The list must not be empty, since its first file is the one
        // opened.
        for (const MediaFile &file : files)
            registry()->registerFile(file);
        registry()->registerPlaylist(files, 0);
        router()->push(QStringLiteral("/video-player/") + files.constFirst().id);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(prepareEngine(&error), qPrintable(error));
        QVERIFY2(MediaClips::generate(m_dir.path(), &error), qPrintable(error));
        m_clips = std::make_unique<MediaClips>(m_dir.path());
        m_long = m_dir.filePath(QStringLiteral("long.mp4"));
        m_short = m_dir.filePath(QStringLiteral("short.mp4"));
        QVERIFY(makeClip(m_long, 60));
        QVERIFY(makeClip(m_short, 3));
    }

    void init()
    {
        // The predicate accepts every key, which empties the preferences.
        m_container->preferences()->removeIf([](const QString &) { return true; });
        // A position left by an earlier test would make a clip resume in the middle, or satisfy a
        // check for a saved position too early.
        StoredRows(m_container->library()).clear();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        configureQmlEngine(*m_engine);
        m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Ciravo/app/Main.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // The helpers go through the route stack, so no test starts before it exists.
        QTRY_VERIFY_WITH_TIMEOUT(findItem<QQuickItem>(m_window->contentItem(), QStringLiteral("routeStack")), 10000);
        registry()->clear();
    }

    // Qt Test calls this after a failed test too, so a window left open by a failure does not
    // reach the next test.
    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
        QTest::qWait(100); // the closed controllers release their engines
    }

    // A server file whose path is already an address plays without asking the resolver (which
    // has no server list here and would fail).
    void httpServerPathSkipsTheResolver()
    {
        DevServerProcess server;
        QTemporaryDir media;
        QVERIFY(QFile::copy(m_short, media.filePath(QStringLiteral("ep.mp4"))));
        QFile marker(media.filePath(QStringLiteral(".demo-media-complete")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QFile seed(m_dir.filePath(QStringLiteral("seed.json")));
        QVERIFY(seed.open(QIODevice::WriteOnly));
        seed.write(R"({"backend": {"servers": {"clips": {"dir": ".", "pageSize": 20}}}})");
        seed.close();
        DevServerProcess::Options options;
        options.demoFile = seed.fileName();
        options.extraArguments = {QStringLiteral("--media"), media.path()};
        QVERIFY2(server.start(options), qPrintable(server.errorString()));

        MediaFile file = PlayTarget::mediaFileFor(server.baseUrl() + QStringLiteral("/index/clips/api/raw?path=/ep.mp4"));
        // A key that no server list contains. Had the resolver been asked, the screen would show
        // an error instead of playing.
        file.serverKey = QStringLiteral("no-such-server");
        openPlaylist({file});
        VideoPlayerScreenState *state = playingScreen();
        QVERIFY(state);
        QVERIFY(!state->hasError());
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->position() > 0.3, 10000);
    }

    // Texts of the error page.
    void errors()
    {
        router()->push(QStringLiteral("/video-player/0000000000000000000000000000000000000000"));
        // The state is polled because the page and its lookup come into being after the push.
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->hasError(), 5000);
        QCOMPARE(screen()->errorMessage(), QStringLiteral("Không tìm thấy file"));
        router()->pop();

        // A WebDAV file without an account: the resolver's sentence.
        MediaFile webdav = PlayTarget::mediaFileFor(QStringLiteral("/Movies/a.mkv"));
        webdav.path = QStringLiteral("webdav:/Movies/a.mkv");
        // Path and id are set by hand after mediaFileFor, and the id only has to differ from the
        // unregistered one used above.
        webdav.id = QStringLiteral("1111111111111111111111111111111111111111");
        openPlaylist({webdav});
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->hasError(), 10000);
        QCOMPARE(screen()->errorMessage(), QStringLiteral("Chưa cấu hình tài khoản WebDAV. Hãy vào Cài đặt để thiết lập."));
        router()->pop();

        // A WebDAV server that does not answer: the NAS sentence.
        await(m_container->tokenStorage()->saveWebDavCredentials(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("u"), QStringLiteral("p")));
        // Drops the cached answer that no account is stored; without it the new credentials would
        // not be noticed. The address points at a local port where normally nothing listens, so
        // the connection fails.
        m_container->webdavCredentials()->invalidate();
        openPlaylist({webdav});
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->hasError(), 20000);
        QCOMPARE(screen()->errorMessage(), QStringLiteral("Không thể kết nối NAS. Vui lòng đảm bảo thiết bị đang cùng mạng với NAS."));
        // The container is shared, and later tests count on there being no account, so the
        // credentials are deleted and the cached ones dropped again.
        await(m_container->tokenStorage()->deleteWebDavCredentials());
        m_container->webdavCredentials()->invalidate();
    }

    // The end of the last file of the playlist offers nothing; the last frame stays.
    void lastFileShowsNoOverlay()
    {
        openPlaylist({copyOf(m_short, QStringLiteral("only.mp4"))});
        VideoPlayerScreenState *state = playingScreen();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->isCompleted(), 10000);
        // Something that must not appear cannot be polled for, so the overlay is given 300 ms in
        // which it could have shown up.
        QTest::qWait(300);
        QVERIFY(!state->showNextOverlay());
        QVERIFY(state->controller());
        QVERIFY(!state->displayHeld());
    }

    // The overlay counts down; cancel keeps the finished file; playing to the end again offers the
    // next file again; "watch now" replaces the route and the next file resumes where it was.
    void nextEpisode()
    {
        const MediaFile first = copyOf(m_short, QStringLiteral("Show S01E01.mp4"));
        const MediaFile second = copyOf(m_long, QStringLiteral("Show S01E02.mp4"));
        // Stored under the file's name; the next screen is expected to resume from these 20 s.
        StoredRows(m_container->library()).setPosition(QStringLiteral("Show S01E02.mp4"), 20.0);
        // Puts a page beneath the player, so the stack is "/", "/settings", player. Comparing its
        // size later tells replacing the route from pushing another one.
        router()->push(QStringLiteral("/settings"));
        openPlaylist({first, second});
        const QStringList before = router()->stack();
        VideoPlayerScreenState *state = playingScreen();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->showNextOverlay(), 10000);
        QCOMPARE(state->nextTitle(), QStringLiteral("Show S01E02"));
        // Read straight after the overlay appears, before the first tick takes it from 5 to 4.
        QCOMPARE(state->countdown(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(state->countdown(), 4, 2000);
        auto *overlay = findItem<QQuickItem>(m_window->contentItem(), QStringLiteral("nextEpisodeOverlay"));
        QVERIFY(overlay && overlay->isVisible());

        state->cancelNext();
        QVERIFY(!state->showNextOverlay());
        QTest::qWait(1500);
        QCOMPARE(router()->stack(), before); // the countdown stopped
        QVERIFY(state->controller());

        // Back a little and play to the end again.
        state->player()->seekTo(1.5);
        // The finished state has to clear first, otherwise the wait for the overlay could not tell
        // a second ending from the first. From 1.5 s the 3 s clip has about 1.5 s left to run.
        QTRY_VERIFY_WITH_TIMEOUT(!state->player()->isCompleted(), 5000);
        state->togglePlay();
        QTRY_VERIFY_WITH_TIMEOUT(state->showNextOverlay(), 10000);
        // The second offer starts again from 5 rather than going on from where cancelNext()
        // stopped the first.
        QCOMPARE(state->countdown(), 5);

        await(state->playNextAndWait());
        QTRY_COMPARE_WITH_TIMEOUT(router()->stack().constLast(), QStringLiteral("/video-player/") + second.id, 5000);
        QCOMPARE(router()->stack().size(), before.size());
        QCOMPARE(registry()->currentIndex(), 1);
        VideoPlayerScreenState *next = nullptr;
        // "next != state" keeps the finished screen from being taken for the new one. state is
        // only compared here, not read, because its screen may be gone. 19.5 allows for a resume
        // landing slightly before the stored 20.0.
        QTRY_VERIFY_WITH_TIMEOUT((next = screen()) && next != state && next->player() && next->player()->position() >= 19.5, 15000);
        QCOMPARE(next->title(), QStringLiteral("Show S01E02"));
        QTRY_VERIFY_WITH_TIMEOUT(next->player()->hasShownFirstFrame(), 10000);
        QVERIFY(!StoredRows(m_container->library()).value(QStringLiteral("lastOpenedFile")).has_value());
    }

    // A screen reader presses the player's controls by their action: the centre's play button, the
    // bottom bar's full screen, subtitle and audio buttons, a track of the audio sheet, the
    // next-episode offer and the top bar's back button each do what their click does.
    void theControlsAnswerAScreenReadersPress()
    {
        // This clip has several audio tracks, which the audio button and the track choice further
        // down need.
        const MediaFile first = copyOf(m_clips->tracks(), QStringLiteral("Reader S01E01.mkv"));
        const MediaFile second = copyOf(m_short, QStringLiteral("Reader S01E02.mp4"));
        router()->push(QStringLiteral("/settings"));
        openPlaylist({first, second});
        VideoPlayerScreenState *state = playingScreen();
        QVERIFY(state);
        auto *screenItem = findItem<QQuickItem>(m_window->contentItem(), QStringLiteral("videoPlayerScreen"));
        QVERIFY(screenItem);
        // Succeeds only if the control exists, is visible and accepts the press, so a failing
        // QVERIFY names the button concerned.
        const auto press = [&](const char *name) {
            QMetaObject::invokeMethod(screenItem, "wake"); // the controls hide while the pointer rests
            QQuickItem *control = findItem<QQuickItem>(m_window->contentItem(), QString::fromLatin1(name));
            return control && control->isVisible() && pressThroughAccessibility(m_window, control);
        };
        const auto sheetOpen = [&](const char *name) {
            QObject *sheet = m_window->findChild<QObject *>(QString::fromLatin1(name));
            return sheet && sheet->property("opened").toBool();
        };

        QVERIFY(press("playPauseButton"));
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->isPaused(), 5000);
        QVERIFY(press("playPauseButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!state->player()->isPaused(), 5000);

        QVERIFY(press("fullScreenButton"));
        // Checked without waiting: active() has to change within the press itself.
        QVERIFY(state->fullScreen()->active());
        QVERIFY(press("fullScreenButton"));
        QVERIFY(!state->fullScreen()->active());

        QVERIFY(press("subtitleButton"));
        QTRY_VERIFY(sheetOpen("subtitleSheet"));
        QMetaObject::invokeMethod(m_window->findChild<QObject *>(QStringLiteral("subtitleSheet")), "close");
        QTRY_VERIFY(!sheetOpen("subtitleSheet"));

        // The button is polled because it may become visible only after the player has reported
        // its tracks.
        QTRY_VERIFY_WITH_TIMEOUT(findItem<QQuickItem>(m_window->contentItem(), QStringLiteral("audioButton"))->isVisible(), 5000);
        QVERIFY(press("audioButton"));
        QTRY_VERIFY(sheetOpen("audioSheet"));
        const QString vietnamese = QStringLiteral("Tiếng Việt (Track 2)");
        QQuickItem *secondTrack = findWithProperty(m_window->contentItem(), "label", vietnamese);
        QVERIFY(secondTrack);
        QVERIFY(pressThroughAccessibility(m_window, secondTrack));
        // Track ids are texts, so the second audio track is "2". Choosing it must also close the
        // sheet, which the next check waits for.
        QTRY_COMPARE_WITH_TIMEOUT(state->player()->currentTrack(QStringLiteral("audio")), QStringLiteral("2"), 5000);
        QTRY_VERIFY(!sheetOpen("audioSheet"));

        // The end of the file: the offer's "cancel" stops the countdown.
        state->player()->seekTo(state->player()->duration() - 0.5);
        QTRY_VERIFY_WITH_TIMEOUT(state->showNextOverlay(), 10000);
        // The press has to land while the offer is still up, within the 5 s countdown.
        QVERIFY(press("cancelNextButton"));
        QVERIFY(!state->showNextOverlay());

        QVERIFY(press("backButton"));
        QTRY_COMPARE(router()->stack(), (QStringList{QStringLiteral("/"), QStringLiteral("/settings")}));
    }

    // "Watch now" for a next file of an account host whose account is not stored asks for it;
    // declining keeps the finished file and the offer, with the countdown stopped.
    void watchNowAsksForTheHostAccount_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("host");
        QTest::newRow("fshare") << QStringLiteral("fshare:file:NEXTEPISODE01") << QStringLiteral("fshare");
        QTest::newRow("pikpak") << QStringLiteral("pikpak:file:VNextEpisode01") << QStringLiteral("pikpak");
    }
    void watchNowAsksForTheHostAccount()
    {
        QFETCH(QString, path);
        QFETCH(QString, host);
        const MediaFile first = copyOf(m_short, QStringLiteral("Host S01E01.mp4"));
        // Starts as a copy of the first file so that the other fields are filled in. Path, id and
        // name are then replaced; with the id unchanged both entries would be the same file to the
        // registry.
        MediaFile second = first;
        second.path = path;
        second.id = MediaGroup::idFromPath(path);
        second.name = QStringLiteral("Host S01E02.mkv");
        openPlaylist({first, second});
        const QStringList before = router()->stack();
        VideoPlayerScreenState *state = playingScreen();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->showNextOverlay(), 10000);

        AccountCheck *check = m_container->hostAccounts()->check();
        // Not awaited, unlike playNextAndWait() in the other tests: the account prompt has to be
        // answered a few lines further down, and waiting here would never get there.
        state->playNext();
        QTRY_COMPARE_WITH_TIMEOUT(check->stage(), AccountCheck::Stage::Prompt, 5000);
        QCOMPARE(check->hostName(), host);
        // Taken while the prompt is open. The same value 1.5 s after declining shows that the
        // countdown neither went on nor started again.
        const int countdown = state->countdown();
        check->answerPrompt(false);
        QTRY_COMPARE(check->stage(), AccountCheck::Stage::Idle);
        QTest::qWait(1500); // a running countdown would have ticked
        QCOMPARE(state->countdown(), countdown);
        QVERIFY(state->showNextOverlay());
        QVERIFY(state->controller());
        QCOMPARE(router()->stack(), before);
        QCOMPARE(registry()->currentIndex(), 0);
    }

    // Escape leaves full screen first, then the player; a held Escape leaves once.
    void escape()
    {
        router()->push(QStringLiteral("/settings"));
        openPlaylist({copyOf(m_long, QStringLiteral("film.mp4"))});
        VideoPlayerScreenState *state = playingScreen();
        QVERIFY(state);
        DesktopFullScreen *fullScreen = state->fullScreen();
        QVERIFY(fullScreen);
        state->toggleFullScreen();
        QVERIFY(fullScreen->active());
        // active() changes at once, but the window's visibility follows when the window system
        // gets to it, so only the latter is polled.
        QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);

        sendKey(m_window, Qt::Key_Escape);
        QVERIFY(!fullScreen->active());
        QTRY_VERIFY(m_window->visibility() != QWindow::FullScreen);
        // Still "/", "/settings" and the player: the first Escape was used up by leaving full
        // screen.
        QCOMPARE(router()->stack().size(), 3);

        // One real press leaves the player. The repeats that follow reach the settings page; had
        // any of them counted as a press, /settings would be gone from the stack too.
        sendKey(m_window, Qt::Key_Escape);
        sendKey(m_window, Qt::Key_Escape, true);
        sendKey(m_window, Qt::Key_Escape, true);
        sendKey(m_window, Qt::Key_Q, true);
        QCOMPARE(router()->stack(), (QStringList{QStringLiteral("/"), QStringLiteral("/settings")}));
    }

    // A held right arrow moves in steps of 10 seconds; left stops at the start; the volume keys
    // stay within 0..100.
    void arrows()
    {
        openPlaylist({copyOf(m_long, QStringLiteral("arrows.mp4"))});
        VideoPlayerScreenState *state = playingScreen();
        QVERIFY(state);
        MediaPlayer *player = state->player();
        // Paused, so that the position changes through seeks alone and can be compared with start.
        sendKey(m_window, Qt::Key_Space);
        QTRY_VERIFY(player->isPaused());
        const double start = player->position();
        sendKey(m_window, Qt::Key_Right);
        sendKey(m_window, Qt::Key_Right, true);
        sendKey(m_window, Qt::Key_Right, true);
        // Three steps of 10 s add up even when a key arrives before the previous seek has
        // finished: from 0.4 the goal is 30.4, with 0.6 s allowed for where the seek lands.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player->position() - (start + 30)) < 0.6, 5000);
        // Five steps back are 50 s, more than the roughly 30 s available, so the position has to
        // stop at 0. The first event is a press, the other four are repeats.
        for (int i = 0; i < 5; ++i)
            sendKey(m_window, Qt::Key_Left, i > 0);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() < 0.2, 5000);

        QCOMPARE(player->volume(), 100.0);
        sendKey(m_window, Qt::Key_Up);
        // Gives the engine time to apply a change, so an increase beyond 100 would be seen. One
        // step down then gives 90, a step of 10.
        QTest::qWait(200);
        QCOMPARE(player->volume(), 100.0);
        sendKey(m_window, Qt::Key_Down);
        QTRY_COMPARE(player->volume(), 90.0);
    }

    // Keys that are not the player's stay unhandled.
    void keyTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("handled");
        QTest::newRow("space") << int(Qt::Key_Space) << true;
        QTest::newRow("enter") << int(Qt::Key_Return) << true;
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("select") << int(Qt::Key_Select) << true;
        QTest::newRow("up") << int(Qt::Key_Up) << true;
        QTest::newRow("q") << int(Qt::Key_Q) << true;
        QTest::newRow("system back") << int(Qt::Key_Back) << false;
        QTest::newRow("letter a") << int(Qt::Key_A) << false;
        QTest::newRow("f") << int(Qt::Key_F) << false;
        QTest::newRow("tab") << int(Qt::Key_Tab) << false;
    }
    void keyTable()
    {
        QFETCH(int, key);
        QFETCH(bool, handled);
        // A bare state without window, file or player: handleKey() must answer whether the key is
        // the player's even then.
        VideoPlayerScreenState state;
        QCOMPARE(state.handleKey(key, false), handled);
    }

    // The states as a user sees them, in both themes and both languages: loading, error, playing
    // with the controls, the next-episode offer, the subtitle and audio sheets.
    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("locale");
        QTest::newRow("light-vi") << false << "vi";
        QTest::newRow("dark-en") << true << "en";
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(QString, locale);
        m_container->themeMode()->setMode(dark ? ThemeModeNotifier::Mode::Dark : ThemeModeNotifier::Mode::Light);
        m_container->locale()->setLocale(locale);
        const QString dir = QStringLiteral(CIRAVO_BIN_DIR "/../test-output");
        QDir().mkpath(dir);
        // The row's tag ends up in the name, so the error page of the first row is saved as
        // player-error-light-vi.png and the rows do not overwrite each other.
        const QString suffix = QLatin1Char('-') + QLatin1String(QTest::currentDataTag()) + QStringLiteral(".png");
        // QVERIFY returns only from the lambda here: a picture that cannot be saved marks the test
        // as failed, but the remaining ones are still taken.
        auto shoot = [&](const QString &name) { QVERIFY(m_window->grabWindow().save(dir + QStringLiteral("/player-") + name + suffix)); };

        router()->push(QStringLiteral("/video-player/0000000000000000000000000000000000000000"));
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->hasError(), 5000);
        QTest::qWait(300);
        shoot(QStringLiteral("error"));
        router()->pop();

        const MediaFile first = copyOf(m_clips->tracks(), QStringLiteral("A rather long series name that goes on S01E01.mkv"));
        // The long names show how titles are fitted into the top bar and the next-episode offer.
        const MediaFile second = copyOf(m_short, QStringLiteral("A rather long series name that goes on and on and on S01E02 - The episode with a very long title.mp4"));
        openPlaylist({first, second});
        // The new screen, not the error page still leaving.
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->fileId() == first.id && !screen()->hasError(), 5000);
        // Taken without waiting, because the loading state lasts only until the file is open.
        shoot(QStringLiteral("loading"));
        VideoPlayerScreenState *state = playingScreen();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->position() > 1.0, 10000);
        // The controls hide while the pointer rests, so it is moved to bring them back; the wait
        // lets them finish appearing.
        QTest::mouseMove(m_window, QPoint(600, 400));
        QTest::qWait(400);
        shoot(QStringLiteral("playing"));

        for (const char *button : {"subtitleButton", "audioButton"}) {
            auto *item = findItem<QQuickItem>(m_window->contentItem(), QLatin1String(button));
            QVERIFY(item);
            QObject *sheet = item->findChild<QObject *>(QLatin1String(button) == QLatin1String("subtitleButton") ? QStringLiteral("subtitleSheet") : QStringLiteral("audioSheet"));
            QVERIFY(sheet);
            QMetaObject::invokeMethod(sheet, "open");
            QTRY_VERIFY_WITH_TIMEOUT(sheet->property("opened").toBool(), 3000);
            // "Button" has six letters, so "subtitleButton" becomes "subtitle" and the picture is
            // named player-subtitle-sheet plus the suffix.
            shoot(QLatin1String(button).chopped(6) + QStringLiteral("-sheet"));
            QMetaObject::invokeMethod(sheet, "close");
            QTRY_VERIFY_WITH_TIMEOUT(!sheet->property("visible").toBool(), 3000);
        }

        state->player()->seekTo(state->player()->duration() - 0.5);
        QTRY_VERIFY_WITH_TIMEOUT(state->showNextOverlay(), 10000);
        QTest::qWait(400);
        shoot(QStringLiteral("next-episode"));
        // Stops the countdown, so the next file is not opened while theme and language are being
        // put back for the tests that follow.
        state->cancelNext();
        m_container->themeMode()->setMode(ThemeModeNotifier::Mode::Light);
        m_container->locale()->setLocale(QStringLiteral("vi"));
    }

    // Another window taking the focus saves the position at once.
    void switchingWindowsSaves()
    {
        openPlaylist({copyOf(m_long, QStringLiteral("focus.mp4"))});
        VideoPlayerScreenState *state = playingScreen();
        QVERIFY(state);
        m_window->requestActivate();
        // Activation is only a request to the window system. Without an active window to begin
        // with, there would be no focus to lose later.
        QTRY_VERIFY(m_window->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->position() > 1.2, 10000);
        // No position is stored yet after more than 1.2 s of playing, so the row found below must
        // come from the change of window.
        QVERIFY(!StoredRows(m_container->library()).position(QStringLiteral("focus.mp4")).has_value());
        QWindow other;
        other.resize(200, 200);
        other.show();
        other.requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isActive(), 5000);
        // Checked without polling: the position has to be stored by the time the window is seen as
        // inactive.
        QVERIFY(StoredRows(m_container->library()).position(QStringLiteral("focus.mp4")).has_value());
        QVERIFY(*StoredRows(m_container->library()).position(QStringLiteral("focus.mp4")) >= 1.0);
    }

    // A file with an offline copy plays the copy, whatever its host and with no account of that
    // host: nothing is resolved (the resolver would fail for want of an account or a server).
    void offlineCopyPlaysWithoutItsHost_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("serverFile");
        QTest::newRow("fshare") << QStringLiteral("fshare:file:OFFLINE01") << false;
        QTest::newRow("pikpak") << QStringLiteral("pikpak:file:VOFFLINE02") << false;
        QTest::newRow("webdav") << QStringLiteral("webdav:/Movies/Offline Film.mp4") << false;
        QTest::newRow("server") << QStringLiteral("/Movies/Offline Film.mp4") << true;
    }

    void offlineCopyPlaysWithoutItsHost()
    {
        QFETCH(QString, path);
        QFETCH(bool, serverFile);
        MediaFile file = offlineRecord(path);
        // The server row has a plain path, so the key is what marks it as a server file; no server
        // of that name exists.
        if (serverFile)
            file.serverKey = QStringLiteral("no-such-server");
        // Plants the bytes of the short clip as the offline copy of this record and gives the
        // copy's path, which the test takes to be empty when planting failed.
        const QString copy = OfflineCopies::plant(m_container.get(), file, contentsOf(m_short));
        QVERIFY(!copy.isEmpty());

        openPlaylist({file});
        VideoPlayerScreenState *state = playingScreen();
        QVERIFY(state);
        QVERIFY2(!state->hasError(), qPrintable(state->errorMessage()));
        // The file being played is the copy, while the title still comes from the original record,
        // not from the copy's path.
        QCOMPARE(state->currentFile()->path, copy);
        QCOMPARE(state->title(), file.displayName());
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->position() > 0.3, 10000);
    }

    // A copy deleted behind the program's back is forgotten and the host is asked instead (here
    // with no account, so its sentence shows).
    void aCopyGoneFromTheDiskFallsBackToTheHost()
    {
        const MediaFile file = offlineRecord(QStringLiteral("fshare:file:GONE0001"));
        const QString copy = OfflineCopies::plant(m_container.get(), file, contentsOf(m_short));
        // Only the file goes; what the library has recorded about the copy stays, so the player
        // meets a path that leads nowhere.
        QVERIFY(QFile::remove(copy));
        openPlaylist({file});
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->hasError(), 10000);
        QCOMPARE(screen()->errorMessage(), QStringLiteral("Chưa cấu hình tài khoản Fshare VIP. Hãy vào Cài đặt để thiết lập."));
        // Either outcome counts as forgotten: no row at all, or a row without a path.
        const auto row = OfflineCopies::row(m_container.get(), file.id);
        QVERIFY(!row || !row->path); // the copy's path is forgotten
    }

    // "Watch now" towards a downloaded episode of a host with no account goes straight to the copy
    // (the account check is for files that need the host).
    void watchNowOnADownloadedEpisodeNeedsNoAccount()
    {
        const MediaFile first = copyOf(m_short, QStringLiteral("Trip S01E01.mp4"));
        const MediaFile second = offlineRecord(QStringLiteral("fshare:file:TRIP0002"), QStringLiteral("Trip S01E02.mp4"));
        const QString copy = OfflineCopies::plant(m_container.get(), second, contentsOf(m_short));
        openPlaylist({first, second});
        VideoPlayerScreenState *state = playingScreen();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->showNextOverlay(), 10000);
        // Can be awaited because no account prompt is expected. If one did open, nobody here would
        // answer it.
        await(state->playNextAndWait());
        QTRY_COMPARE_WITH_TIMEOUT(router()->stack().constLast(), QStringLiteral("/video-player/") + second.id, 5000);
        VideoPlayerScreenState *next = playingScreen();
        QVERIFY(next);
        QVERIFY2(!next->hasError(), qPrintable(next->errorMessage()));
        // Playing the copy shows that the host was not needed, and that the switch between
        // episodes looks for offline copies just as opening a file does.
        QCOMPARE(next->currentFile()->path, copy);
    }
};

QTEST_MAIN(PlayerScreenTest)
#include "PlayerScreenTest.moc"
