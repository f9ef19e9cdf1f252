// Prints one JSON line per figure: {"bench", "metric", "value", "unit", "baseline", "ratio"}; each
// time is the median of several runs, and its baseline is measured in the same run.

#include "app/AppContainer.h"
#include "app/EngineSetup.h"
#include "core/utils/LocalDateTime.h"
#include "features/film_info/FilmInfoItemsModel.h"
#include "features/film_info/FilmInfoState.h"
#include "features/home/MediaGroupRegistry.h"
#include "support/LibraryFixtures.h"
#include "support/OfflineSettings.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(CiravoPlugin)

namespace {

constexpr int kRuns = 9;
constexpr int kSeasons = 8;
constexpr int kEpisodes = 2000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double measure(const std::function<void(int run)> &work)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        work(i);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(times);
}

void figure(const char *metric, double value, const char *unit, double baseline)
{
    std::printf(R"({"bench": "film_info", "metric": "%s", "value": %.3f, "unit": "%s", "baseline": %.3f, "ratio": %.3f})"
                "\n",
                metric, value, unit, baseline, baseline > 0 ? value / baseline : 0.0);
    std::fflush(stdout);
}

// 2,000 episodes, 250 per season, in load order season by season.
MediaGroup bigSeries()
{
    MediaGroup g = LibraryFixtures::series(QStringLiteral("Long Saga"), 0);
    g.sourceCode = QStringLiteral("BENCH"); // no metadata lookup
    g.coverPath.reset();                     // and no picture from the network
    QList<MediaFile> files;
    files.reserve(kEpisodes);
    for (int i = 0; i < kEpisodes; ++i) {
        const int season = i / (kEpisodes / kSeasons) + 1;
        const int episode = i % (kEpisodes / kSeasons) + 1;
        const QString name = QStringLiteral("Long.Saga.S%1E%2.1080p.WEB.mkv").arg(season, 2, 10, QLatin1Char('0')).arg(episode, 3, 10, QLatin1Char('0'));
        files.append(LibraryFixtures::film(name, i % 97, g.folderPath + QLatin1Char('/') + name));
    }
    g.preloadedEpisodes = files;
    g.episodeCount = kEpisodes;
    return g;
}

void derivedLists(const MediaGroup &group)
{
    const FilmInfoState loaded = FilmInfoState().copyWith({.episodes = *group.preloadedEpisodes});
    FilmInfoItemsModel model;
    model.show(loaded, {}); // the parse of the names happens once per list, on first use
    FilmInfoState state = loaded;

    // Baseline: copy the display names and sort them, the least any order change must do.
    QStringList names;
    for (const MediaFile &f : *group.preloadedEpisodes)
        names << f.displayName().toLower();
    const double sortBaseline = measure([&](int) {
        QStringList copy = names;
        std::stable_sort(copy.begin(), copy.end());
    });

    const double season = measure([&](int run) {
        state = run % 2 == 0 ? state.copyWith({.selectedSeason = run % kSeasons + 1})
                             : state.copyWith({.clearSelectedSeason = true});
        model.show(state, {});
    });
    figure("season change: derived lists and rows", season, "ms", sortBaseline);

    const FilmSortOrder orders[] = {FilmSortOrder::nameZA, FilmSortOrder::dateNew, FilmSortOrder::nameAZ,
                                    FilmSortOrder::dateOld, FilmSortOrder::none};
    state = state.copyWith({.clearSelectedSeason = true});
    model.show(state, {});
    const double order = measure([&](int run) {
        state = state.copyWith({.sortOrder = orders[run % 5]});
        model.show(state, {});
    });
    figure("order change: derived lists and rows", order, "ms", sortBaseline);
}

// The screen itself: how many episode rows exist once it shows, against the rows that fit.
void visibleRows(const MediaGroup &group)
{
    QTemporaryDir dir;
    AppContainer container(offlineSettings(), AppPaths(dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("docs"))));
    MediaGroupRegistry::registerGroup(group);
    QQuickView view;
    configureQmlEngine(*view.engine());
    view.setInitialProperties({{QStringLiteral("groupId"), group.id}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Ciravo/features/film_info/FilmInfoScreen.qml")));
    view.show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The list's delegates hang in the item tree, not among the QObject children.
    int rows = 0;
    const std::function<void(QQuickItem *)> count = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("episodeRow"))
            ++rows;
        for (QQuickItem *child : item->childItems())
            count(child);
    };
    count(view.rootObject());
    // Rows of 64 points in an 800-point window, plus the list's cache buffer above and below.
    const double fit = 800.0 / 64.0;
    figure("episode rows created of 2000", double(rows), "rows", fit);
}

} // namespace

int main(int argc, char *argv[])
{
    LocalDateTime::pinTimeZone(); // as the program does
    QGuiApplication app(argc, argv);
    const MediaGroup group = bigSeries();
    derivedLists(group);
    visibleRows(group);
    return 0;
}
