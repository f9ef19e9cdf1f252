// Opens one address in the player as the player screen does (a window with the video surface and a
// controller) and prints the milliseconds from init() to the first video frame drawn, then, with
// --play SECONDS, keeps playing that long before quitting (for the peak memory while playing).
//
//   bench_player_first_frame [--play SECONDS] FILE_OR_URL

#include "app/AppContainer.h"
#include "core/models/MediaGroup.h"
#include "features/video_player/MediaEngine.h"
#include "features/video_player/MediaPlayer.h"
#include "features/video_player/VideoPlayerController.h"
#include "features/video_player/VideoPlayerRegistry.h"
#include "features/video_player/VideoSurface.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <clocale>
#include <cstdio>

// Measures playback through an event loop: a controller built from the container's setup drives a
// player whose picture goes to a surface as large as the window. The signal handlers are connected
// before the clock and the controller start, so no early signal is missed. The first frame prints
// the time and schedules the disposal, whose completion quits the loop; a failed start quits it
// with exit code 1.
int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // On Unix the application constructor adopts the locale of the environment, so the numeric
    // format is set back to C after it; set earlier, it would be overwritten.
    std::setlocale(LC_NUMERIC, "C");
    QStringList args = app.arguments().mid(1);
    int playSeconds = 0;
    if (args.size() >= 2 && args.first() == QLatin1String("--play")) {
        playSeconds = args.at(1).toInt();
        args = args.mid(2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: bench_player_first_frame [--play SECONDS] FILE_OR_URL\n");
        return 2;
    }
    QString error;
    if (!MediaEngine::initializeOnce(&error)) {
        std::fprintf(stderr, "media engine: %s\n", qPrintable(error));
        return 1;
    }
    // Declared before the container, so the folder is deleted only after the container is
    // destroyed.
    QTemporaryDir dataDir;
    AppContainer container(AppSettings::defaults(), AppPaths(dataDir.path(), dataDir.path()));

    MediaFile file;
    file.path = args.first();
    file.id = MediaGroup::idFromPath(file.path);
    // Taking the path of the URL first drops a query: an address ending in film.mkv?part=2 gives
    // film.mkv.
    file.name = QFileInfo(QUrl(file.path).path()).fileName();

    QQuickWindow window;
    window.resize(1280, 720);
    auto *surface = new VideoSurface(window.contentItem());
    surface->setSize(QSizeF(1280, 720));
    VideoPlayerController controller(container.videoPlayers()->controllerSetup(), file);
    surface->setPlayer(controller.player());
    window.show();

    QElapsedTimer clock;
    // quit() makes exec() return 0, so the failure handlers leave their result here instead.
    int exitCode = 0;
    QObject::connect(controller.player(), &MediaPlayer::firstFrameRendered, &app, [&] {
        std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
        // Without --play the delay is 0 and disposal begins on a following pass of the event loop,
        // outside this signal handler.
        QTimer::singleShot(playSeconds * 1000, &app, [&] {
            controller.dispose().then([&] { app.quit(); });
        });
    });
    QObject::connect(&controller, &VideoPlayerController::initFailed, &app, [&](const QString &message) {
        std::fprintf(stderr, "cannot play: %s\n", qPrintable(message));
        exitCode = 1;
        app.quit();
    });
    QTimer::singleShot(30000, &app, [&] {
        std::fprintf(stderr, "no frame within 30 s\n");
        exitCode = 1;
        app.quit();
    });
    // Started last, so engine initialisation and building the container and controller stay out of
    // the figure.
    clock.start();
    controller.start();
    app.exec();
    MediaEngine::waitForReleases(3000);
    return exitCode;
}
