// The player screen in the program's own window, as a user reaches it:
//
//   bench_player_screen FILE_OR_URL
//     prints the milliseconds from the push of the player route to the first video frame drawn;
//   bench_player_screen --hops N FILE_OR_URL
//     plays a playlist of N + 1 episodes (the same media under different names), seeking each to
//     its end and taking "watch now" in the offer of the next one, and prints one line per hop: the milliseconds from "watch now" to the next
//     file's first frame and the resident memory in kB once that frame is drawn.

#include "app/AppContainer.h"
#include "app/EngineSetup.h"
#include "app/Router.h"
#include "core/models/MediaGroup.h"
#include "features/video_player/MediaEngine.h"
#include "features/video_player/MediaPlayer.h"
#include "features/video_player/PlayTarget.h"
#include "features/video_player/VideoPlayerRegistry.h"
#include "ui/widgets/DesktopFullScreen.h"
#include "features/video_player/VideoPlayerController.h"
#include "features/video_player/VideoPlayerScreenState.h"
#include "support/QuickItemSearch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <clocale>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(CiravoPlugin)

namespace {

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QStringList args = app.arguments().mid(1);
    int hops = 0;
    if (args.size() >= 2 && args.first() == QLatin1String("--hops")) {
        hops = args.at(1).toInt();
        args = args.mid(2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: bench_player_screen [--hops N] FILE_OR_URL\n");
        return 2;
    }
    QString error;
    if (!MediaEngine::initializeOnce(&error)) {
        std::fprintf(stderr, "media engine: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dataDir;
    AppContainer container(AppSettings::defaults(), AppPaths(dataDir.path(), dataDir.path()));
    container.startMediaEngine();
    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Ciravo/app/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    auto *router = engine.singletonInstance<Router *>(qmlTypeId("Ciravo", 1, 0, "Router"));
    auto *registry = engine.singletonInstance<VideoPlayerRegistry *>(qmlTypeId("Ciravo", 1, 0, "VideoPlayerRegistry"));

    // The episodes: the same media under the names of a series, each its own record.
    QList<MediaFile> files;
    const MediaFile base = PlayTarget::mediaFileFor(args.first());
    for (int i = 0; i <= hops; ++i) {
        MediaFile file = base;
        file.name = QStringLiteral("Bench S01E%1.mkv").arg(i + 1, 2, 10, QLatin1Char('0'));
        file.id = MediaGroup::idFromPath(base.path + QLatin1Char('#') + QString::number(i));
        files.append(registry->registerFile(file));
    }
    registry->registerPlaylist(files, 0);

    QElapsedTimer clock;
    int exitCode = 0;
    int hop = 0;
    QMetaObject::Connection frameWatch;
    QPointer<MediaPlayer> ended;
    // Follows the screen on top: when its player draws its first frame, prints and goes on.
    std::function<void()> watchScreen = [&] {
        auto *stack = findNamed(window->contentItem(), QStringLiteral("routeStack"));
        auto *top = stack ? qvariant_cast<QQuickItem *>(stack->property("currentItem")) : nullptr;
        auto *state = top ? qvariant_cast<VideoPlayerScreenState *>(top->property("playerState")) : nullptr;
        MediaPlayer *player = state ? state->player() : nullptr;
        if (!player || player == ended) { // none yet, or the one that just ended
            QTimer::singleShot(1, &app, watchScreen);
            return;
        }
        QObject::disconnect(frameWatch);
        frameWatch = QObject::connect(player, &MediaPlayer::firstFrameRendered, &app, [&, state, player] {
            const qint64 ms = clock.elapsed();
            if (hops == 0)
                std::printf("%lld\n", static_cast<long long>(ms));
            else if (hop > 0)
                std::printf("%lld %lld\n", static_cast<long long>(ms), static_cast<long long>(residentKb()));
            std::fflush(stdout);
            if (hop >= hops) {
                QTimer::singleShot(0, &app, [&] { router->pop(); QTimer::singleShot(300, &app, [&] { app.quit(); }); });
                return;
            }
            ++hop;
            // To the end of the file, where the next one is offered; then "watch now" (the way to
            // the end is not what is measured).
            QTimer::singleShot(0, state, [&, state, player] {
                QObject::connect(state, &VideoPlayerScreenState::nextChanged, state, [&, state, player] {
                    if (!state->showNextOverlay())
                        return;
                    QObject::disconnect(state, &VideoPlayerScreenState::nextChanged, state, nullptr);
                    clock.restart();
                    ended = player;
                    state->playNext();
                    QTimer::singleShot(1, &app, watchScreen);
                });
                player->seekTo(player->duration() - 0.2);
            });
        });
    };
    QTimer::singleShot(60000, &app, [&] {
        std::fprintf(stderr, "no frame within 60 s\n");
        exitCode = 1;
        app.quit();
    });
    // The route stack loads right after the window's first frame. The push comes a second later, as
    // a person's click would: the figure is the push's own, not start-up work still running.
    // (It lives as long as main: the retries hold it by reference.)
    std::function<void()> whenReady = [&] {
        if (!findNamed(window->contentItem(), QStringLiteral("routeStack"))) {
            QTimer::singleShot(5, &app, whenReady);
            return;
        }
        QTimer::singleShot(1000, &app, [&] {
            clock.start();
            router->push(QStringLiteral("/video-player/") + files.constFirst().id);
            watchScreen();
        });
    };
    QTimer::singleShot(0, &app, whenReady);
    app.exec();
    MediaEngine::waitForReleases(3000);
    return exitCode;
}
