// The home screen with a large library, in the program's own window:
//
//   bench_home --make-library DATA_DIR FILMS SERIES EPISODES
//     writes a library of FILMS films and SERIES series of EPISODES episodes into the data dir's
//     preferences, with posters on the local disk (a few dozen pictures shared by the tiles);
//   bench_home --interact CONFIG DATA_DIR
//     opens the window on that data dir, waits for the tiles, and prints one JSON line per figure:
//     the median milliseconds from a search keystroke, a tab change and a sort change to the frame
//     that shows the updated grid, each beside the median time of a frame without any change.
//
// Frames are drawn without waiting for the display's refresh, so a figure is the work itself.

#include "app/AppContainer.h"
#include "app/EngineSetup.h"
#include "app/platform/GraphicsApiChoice.h"
#include "core/utils/LocalDateTime.h"
#include "features/home/HomeNotifier.h"
#include "core/library/LibraryRows.h"
#include "support/LibraryFixtures.h"
#include "support/QuickItemSearch.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(CiravoPlugin)

namespace {

constexpr int kPosters = 48;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void figure(const char *metric, double value, double baseline)
{
    std::printf(R"({"bench": "home", "metric": "%s", "value": %.2f, "unit": "ms", "baseline": %.2f, "ratio": %.3f})"
                "\n",
                metric, value, baseline, baseline > 0 ? value / baseline : 0.0);
    std::fflush(stdout);
}

int makeLibrary(const QString &dataDir, int films, int series, int episodes)
{
    const QString posters = dataDir + QStringLiteral("/posters");
    QDir().mkpath(posters);
    QStringList posterPaths;
    for (int i = 0; i < kPosters; ++i) {
        QImage poster(400, 600, QImage::Format_RGB32);
        poster.fill(QColor::fromHsv(i * 360 / kPosters, 140, 170));
        QPainter painter(&poster);
        painter.setPen(Qt::white);
        painter.drawEllipse(QPoint(200, 260), 120, 120);
        painter.end();
        const QString path = posters + QStringLiteral("/poster-%1.jpg").arg(i);
        poster.save(path, "JPG", 85);
        posterPaths.append(path);
    }
    LibraryFixtures::Library library = LibraryFixtures::large(films, series, episodes);
    for (qsizetype i = 0; i < library.files.size(); ++i)
        library.files[i].coverPath = posterPaths.at(i % kPosters);
    for (qsizetype i = 0; i < library.groups.size(); ++i)
        library.groups[i].coverPath = posterPaths.at((i * 7) % kPosters);
    LibraryDatabase db(AppPaths(dataDir).libraryFile());
    db.write([&] {
        LibraryRows::putFiles(db, library.files);
        LibraryRows::putGroups(db, library.groups);
    });
    return 0;
}

// Runs `steps` one after the other, each timed from its call to the next frame swapped after it.
class FrameTimer : public QObject {
public:
    FrameTimer(QQuickWindow *window, std::vector<std::function<void()>> steps, std::function<void(std::vector<double>)> done)
        : m_window(window)
        , m_steps(std::move(steps))
        , m_done(std::move(done))
    {
        connect(window, &QQuickWindow::afterAnimating, this, [this] {
            if (m_waiting)
                m_frameBegun = true;
        });
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            if (!m_waiting || !m_frameBegun)
                return;
            m_times.push_back(m_clock.nsecsElapsed() / 1e6);
            m_waiting = false;
            QTimer::singleShot(30, this, [this] { next(); }); // the window settles between steps
        }, Qt::QueuedConnection);
    }
    void start() { next(); }

private:
    void next()
    {
        if (m_index >= m_steps.size()) {
            m_done(m_times);
            return;
        }
        m_frameBegun = false;
        m_waiting = true;
        m_clock.start();
        m_steps[m_index++]();
        m_window->update(); // a step that changes nothing still gets its frame
    }

    QQuickWindow *m_window;
    std::vector<std::function<void()>> m_steps;
    std::function<void(std::vector<double>)> m_done;
    std::size_t m_index = 0;
    bool m_waiting = false;
    bool m_frameBegun = false;
    QElapsedTimer m_clock;
    std::vector<double> m_times;
};

int interact(QGuiApplication &app, const QString &configFile, const QString &dataDir)
{
    AppSettings settings = AppSettings::defaults();
    QString error;
    if (!AppSettings::loadOverlay(configFile, &settings, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    AppContainer container(settings, AppPaths(dataDir, dataDir));
    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Ciravo/app/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    HomeNotifier *home = container.home();
    int exitCode = 0;
    std::unique_ptr<FrameTimer> timer;
    std::vector<double> idle;
    std::vector<double> keys;
    std::vector<double> tabs;
    int searches = 0; // changes of the search text the keystrokes made
    QObject::connect(home, &HomeNotifier::searchQueryChanged, &app, [&searches] { ++searches; });

    auto sendKey = [window](int key, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window, &release);
    };
    auto homeScreen = [window] {
        QQuickItem *gate = findNamed(window->contentItem(), QStringLiteral("deviceGate"));
        QQuickItem *loader = gate ? findNamed(gate, QStringLiteral("home")) : nullptr;
        return loader ? qvariant_cast<QQuickItem *>(loader->property("item")) : nullptr;
    };
    auto run = [&](std::vector<std::function<void()>> steps, std::function<void(std::vector<double>)> then) {
        timer = std::make_unique<FrameTimer>(window, std::move(steps), std::move(then));
        timer->start();
    };

    std::function<void()> measure = [&] {
        QQuickItem *screen = homeScreen();
        // Frames without a change: the baseline.
        std::vector<std::function<void()>> nothing(15, [] {});
        run(nothing, [&, screen](std::vector<double> times) {
            idle = times;
            // Search: type "Film 12" into the field, then take it back, twice.
            screen->setProperty("isSearchOpen", true);
            QMetaObject::invokeMethod(findNamed(screen, QStringLiteral("searchField")), "forceActiveFocus");
            std::vector<std::function<void()>> typing;
            const QString word = QStringLiteral("Film 12");
            for (int round = 0; round < 2; ++round) {
                for (QChar c : word)
                    typing.push_back([&, c] { sendKey(c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key(c.toUpper().unicode()), QString(c)); });
                for (int i = 0; i < word.size(); ++i)
                    typing.push_back([&] { sendKey(Qt::Key_Backspace, QString()); });
            }
            run(typing, [&, screen](std::vector<double> times) {
                keys = times;
                screen->setProperty("isSearchOpen", false);
                // Tabs: all, films, series, and back, three times.
                std::vector<std::function<void()>> tabSteps;
                for (int round = 0; round < 3; ++round) {
                    for (int tab : {1, 2, 0})
                        tabSteps.push_back([screen, tab] { QMetaObject::invokeMethod(screen, "selectTab", Q_ARG(QVariant, tab)); });
                }
                run(tabSteps, [&](std::vector<double> times) {
                    tabs = times;
                    // Sort: each order in turn, three times.
                    std::vector<std::function<void()>> sortSteps;
                    for (int round = 0; round < 3; ++round) {
                        for (int order : {1, 2, 3, 0})
                            sortSteps.push_back([home, order] { home->setProperty("sortOrder", order); });
                    }
                    run(sortSteps, [&](std::vector<double> sorts) {
                        if (searches < int(keys.size()) / 2) {
                            std::fprintf(stderr, "the keystrokes did not reach the search (%d changes)\n", searches);
                            exitCode = 1;
                        }
                        const double frame = median(idle);
                        figure("search_keystroke_to_frame_median", median(keys), frame);
                        figure("tab_change_to_frame_median", median(tabs), frame);
                        figure("sort_change_to_frame_median", median(sorts), frame);
                        QTimer::singleShot(0, &app, [&app] { app.quit(); });
                    });
                });
            });
        });
    };

    // Waits for the loaded library's tiles.
    std::function<void()> whenLoaded = [&] {
        QQuickItem *screen = homeScreen();
        QQuickItem *grid = screen ? findNamed(screen, QStringLiteral("libraryGrid")) : nullptr;
        if (!grid || !home->isInitialized() || home->state().isLoading() || grid->property("count").toInt() == 0) {
            QTimer::singleShot(20, &app, whenLoaded);
            return;
        }
        QTimer::singleShot(500, &app, measure); // covers of the first screen decoded
    };
    QTimer::singleShot(0, &app, whenLoaded);
    QTimer::singleShot(120000, &app, [&] {
        std::fprintf(stderr, "the home screen did not finish within 120 s\n");
        exitCode = 1;
        app.quit();
    });
    app.exec();
    return exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    LocalDateTime::pinTimeZone(); // as the program does
    QQuickWindow::setGraphicsApi(GraphicsApiChoice::choose(GraphicsApiChoice::thisMachine())); // as the program does
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 5 && args.first() == QLatin1String("--make-library"))
        return makeLibrary(args.at(1), args.at(2).toInt(), args.at(3).toInt(), args.at(4).toInt());
    if (args.size() == 3 && args.first() == QLatin1String("--interact"))
        return interact(app, args.at(1), args.at(2));
    std::fprintf(stderr, "usage: bench_home --make-library DATA_DIR FILMS SERIES EPISODES\n"
                         "       bench_home --interact CONFIG DATA_DIR\n");
    return 2;
}
