#include "app/Startup.h"

#include "app/AppContainer.h"
#include "app/DeepLinkIntake.h"
#include "app/cli/WindowCommands.h"
#include "app/EngineSetup.h"
#include "app/platform/HiddenTextAccessibility.h"
#include "core/platform/TerminationWatch.h"
#include "app/platform/WindowPlatform.h"
#include "app/gate/DeviceGateState.h"
#include "core/library/LibraryThread.h"
#include "core/platform/ProcessClock.h"
#include "features/home/HomeNotifier.h"
#include "app/PlayerLaunch.h"
#include "app/Router.h"
#include "core/storage/PreferencesStore.h"
#include "features/video_player/PlayTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

Q_LOGGING_CATEGORY(lcStartup, "ciravo.startup")

namespace {

// The latest the media engine starts after the first frame (see startMediaEngineAfterHome).
constexpr int kLatestEngineStartMs = 2000;

// Uncaught errors of the screen toolkit: one line with the tag and the text, then where it happened.
void installErrorHook(QQmlApplicationEngine &engine)
{
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError> &errors) {
        for (const QQmlError &e : errors) {
            qCWarning(lcStartup).noquote() << "[Qml]" << e.description();
            qCWarning(lcStartup).noquote() << "    at" << e.url().toString() + QLatin1Char(':') + QString::number(e.line());
        }
    });
}

// Saves what the window shows to a PNG, prints the milliseconds from process start, and quits.
void saveFrameAndQuit(QQuickWindow *window, const QString &file)
{
    const qint64 ms = millisecondsSinceProcessStart();
    const QImage image = window->grabWindow();
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (image.isNull() || !image.save(file, "PNG")) {
        std::fprintf(stderr, "ciravo: cannot write screenshot %s\n", qPrintable(file));
        QCoreApplication::exit(1);
        return;
    }
    std::printf("%lld\n", static_cast<long long>(ms));
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

// Renders the first frame to a PNG (see saveFrameAndQuit).
void captureFirstFrame(QQuickWindow *window, const QString &file)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, file, done] {
        if (*done)
            return;
        *done = true;
        saveFrameAndQuit(window, file);
    }, Qt::QueuedConnection);
}

// Whether the device check let the user in and the library has been read: the next frame shows it.
bool homeShowsLibrary(AppContainer *container)
{
    const HomeNotifier *home = container->home();
    return container->deviceGate()->phase() == DeviceGateState::Phase::Home && home->isInitialized()
        && !home->state().isLoading();
}

// Starts the media engine once a frame showing the library is on screen. Loading the engine holds
// the dynamic loader and a core for a few hundred milliseconds; begun at the first frame, it held up
// the screens behind the splash, and begun as soon as the library was loaded, it held up the frame
// with the tiles (and the image decoder their covers need). A frame begun after the library was
// there may still be queued behind one begun before, so the engine waits for the second swap. At
// the latest it starts 2 s after the first frame: a player opened at start, a barred device, a slow
// device check. A player that opens before then makes its engine itself.
void startMediaEngineAfterHome(QQuickWindow *window, AppContainer *container)
{
    struct Progress {
        bool started = false;
        bool firstFrame = true;
        bool libraryFrameBegun = false;
        int swapsSinceLibrary = 0;
    };
    auto progress = std::make_shared<Progress>();
    auto start = [container, progress] {
        if (std::exchange(progress->started, true))
            return;
        container->startMediaEngine();
    };
    QObject::connect(window, &QQuickWindow::afterAnimating, container, [container, progress] {
        if (!progress->libraryFrameBegun && homeShowsLibrary(container))
            progress->libraryFrameBegun = true;
    });
    QObject::connect(window, &QQuickWindow::frameSwapped, container, [container, start, progress] {
        if (std::exchange(progress->firstFrame, false))
            QTimer::singleShot(kLatestEngineStartMs, container, start);
        if (progress->libraryFrameBegun && ++progress->swapsSinceLibrary >= 2)
            start();
    }, Qt::QueuedConnection);
}

// Renders the first frame in which the home screen shows its loaded library (tiles, or the empty
// library): the first frame begun after the device check let the user in and the library finished
// loading (which happens after the home screen's first frame).
void captureLoadedHome(QQuickWindow *window, AppContainer *container, const QString &file)
{
    struct Progress {
        bool loaded = false;
        bool frameBegun = false;
        bool done = false;
    };
    auto progress = std::make_shared<Progress>();
    HomeNotifier *home = container->home();
    DeviceGateState *gate = container->deviceGate();
    auto check = [window, container, progress] {
        if (progress->loaded || !homeShowsLibrary(container))
            return;
        progress->loaded = true;
        window->update();
    };
    QObject::connect(home, &HomeNotifier::isLoadingChanged, window, check, Qt::QueuedConnection);
    QObject::connect(gate, &DeviceGateState::phaseChanged, window, check, Qt::QueuedConnection);
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [progress] {
        if (progress->loaded)
            progress->frameBegun = true;
    });
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, file, progress, check] {
        check();
        if (!progress->frameBegun || progress->done)
            return;
        progress->done = true;
        saveFrameAndQuit(window, file);
    }, Qt::QueuedConnection);
}

} // namespace

int runCiravoApp(QGuiApplication &app, const CommandLine &commandLine, TerminationWatch *termination)
{
    AppSettings settings = AppSettings::defaults();
    if (!commandLine.configFile.isEmpty()) {
        QString error;
        if (!AppSettings::loadOverlay(commandLine.configFile, &settings, &error)) {
            std::fprintf(stderr, "ciravo: %s\n", qPrintable(error));
            return 2;
        }
    }
    AppContainer container(settings, AppPaths(commandLine.dataDir));

    // One program per data dir: a second start hands its links and files to play over and exits.
    // A picture run renders its own window instead; beside a running window it only reads the
    // stores, which that window alone writes.
    DeepLinkIntake *links = container.deepLinks();
    if (commandLine.takesScreenshot()) {
        if (DeepLinkIntake::isRunning(container.paths().instanceSocketName()))
        {
            container.preferences()->setReadOnly(true);
            container.library()->setReadOnly(true);
        }
    } else {
        QStringList playTargets;
        for (const QString &target : commandLine.playTargets)
            playTargets.append(PlayTarget::absoluteTarget(target));
        if (links->handOverOrListen(commandLine.links, playTargets))
            return 0;
        // Without the socket, a second window could run on the same data dir, and each would save
        // over the other's library (and a command line's import would be lost).
        if (!links->isListening()) {
            std::fprintf(stderr, "ciravo: cannot open this data dir's instance socket %s (%s); not starting, so that "
                                 "no other program of this data dir is overwritten\n",
                         qPrintable(container.paths().instanceSocketName()), qPrintable(links->listenError()));
            return 1;
        }
    }

    // 1-2. Window preparation: the frame is drawn by the program itself.
    QString error;
    if (!WindowPlatform::prepare(&error))
        qCWarning(lcStartup).noquote() << "[Startup] window preparation failed:" << error;

    HiddenTextAccessibility::install();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    loadApplicationFont();
    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    // The command line's library, download and show commands act on this program while it runs
    // (they are read once the event loop runs, after the screens exist).
    links->setReportingCommandHandler(windowCommandHandler(container, [&engine] { return Router::of(engine); }));

    // 3. Error hook.
    engine.setOutputWarningsToStandardError(false);
    installErrorHook(engine);

    // 4. The media engine, once for the process: started once the home screen shows the library
    //    (below), because loading its library holds the dynamic loader for a long while.

    // The library is read beside the interface thread while the screens load and the device check
    // runs, rather than once the home screen appears; the home screen finds it loaded or loading.
    container.home()->initInBackground();

    // 5. The link that launched the program.
    links->setInitialLink(commandLine.links.value(0));
    if (!commandLine.links.isEmpty())
        qCInfo(lcStartup).noquote() << "[deeplink] started with a link";

    // 6. The screen tree.
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Ciravo/app/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        std::fprintf(stderr, "ciravo: the main window could not be created\n");
        return 1;
    }
    if (!commandLine.playTargets.isEmpty() && !PlayerLaunch::open(engine, *container.videoPlayers(), commandLine.playTargets))
        qCWarning(lcStartup).noquote() << "[Startup] cannot open the player page";
    // The files of a later `ciravo play` on this data dir.
    QObject::connect(links, &DeepLinkIntake::playRequested, &engine, [&engine, &container](const QStringList &targets) {
        if (!PlayerLaunch::open(engine, *container.videoPlayers(), targets))
            qCWarning(lcStartup).noquote() << "[Startup] cannot open the player page";
    });
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (window) {
        QObject::connect(links, &DeepLinkIntake::activationRequested, window, [window] {
            window->show();
            window->raise();
            window->requestActivate();
        });
        if (!commandLine.screenshotFile.isEmpty())
            captureFirstFrame(window, commandLine.screenshotFile);
        else if (!commandLine.homeScreenshotFile.isEmpty())
            captureLoadedHome(window, &container, commandLine.homeScreenshotFile);
        startMediaEngineAfterHome(window, &container);
    } else {
        container.startMediaEngine();
    }
    // Register as the handler of ciravo: links, for the user's real profile only (never for a
    // profile chosen with --data-dir, such as a test's or a demo's), after the first frame's work.
    if (!commandLine.takesScreenshot() && commandLine.dataDir.isEmpty()
        && qEnvironmentVariableIsEmpty("CIRAVO_DATA_DIR")) {
        QTimer::singleShot(0, &app, [] {
            QString error;
            if (!WindowPlatform::registerUrlScheme(QCoreApplication::applicationFilePath(), &error))
                qCWarning(lcStartup).noquote() << "[deeplink] cannot register the ciravo scheme:" << error;
        });
    }
    if (termination) {
        QObject::connect(termination, &TerminationWatch::requested, &app, [&app](int exitCode) {
            qCInfo(lcStartup).noquote() << "[Startup] asked to end, exit code" << exitCode;
            app.exit(exitCode);
        });
    }
    // The end of a session: what is not saved by then is lost (the system may end the program
    // without waiting for the event loop).
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &container, [&container] {
        container.preferences()->flush();
    });
    const int exitCode = app.exec();
    // The players saved their positions as the loop ended: on disk before the slower teardown.
    container.preferences()->flush();
    return exitCode;
}
