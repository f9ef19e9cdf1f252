// Prints one JSON line per figure: {"bench", "metric", "value", "unit", "baseline", "ratio"}; each
// value is the median of several runs, and its baseline is measured in the same run.

#include "core/library/LibraryRows.h"
#include "core/library/LibraryThread.h"
#include "core/models/RecordJson.h"
#include "core/services/CloudDocumentCodec.h"
#include "core/utils/LocalDateTime.h"
#include "features/home/HomeNotifier.h"
#include "features/home/MediaFileListModel.h"
#include "support/LibraryFixtures.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRuns = 7;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds of one call of `work` after an untimed `prepare`, median of kRuns runs.
double measure(const std::function<void()> &work, const std::function<void()> &prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(times);
}

void figure(const char *metric, double value, double baseline)
{
    std::printf(R"({"bench": "library", "metric": "%s", "value": %.3f, "unit": "ms", "baseline": %.3f, "ratio": %.3f})"
                "\n",
                metric, value, baseline, baseline > 0 ? value / baseline : 0.0);
    std::fflush(stdout);
}

template <typename Record>
QJsonArray asJson(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &r : records)
        array.append(r.toJson());
    return array;
}

void storeLibrary(const QString &path, const LibraryFixtures::Library &library)
{
    LibraryDatabase db(path);
    db.write([&] {
        LibraryRows::putFiles(db, library.files);
        LibraryRows::putGroups(db, library.groups);
    });
}

// Loads a home screen's library and waits for it.
void load(HomeNotifier &home)
{
    QCoro::waitFor(home.initInBackground());
}

} // namespace

int main(int argc, char *argv[])
{
    LocalDateTime::pinTimeZone(); // as the program does
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const LibraryFixtures::Library library = LibraryFixtures::large(10000, 1000, 20);
    const QString storeFile = dir.filePath(QStringLiteral("library.sqlite"));
    storeLibrary(storeFile, library);
    LibraryThread store(storeFile, nullptr);
    const QJsonArray filesJson = asJson(library.files);
    const QJsonArray groupsJson = asJson(library.groups);
    const QByteArray stored =
        QJsonDocument(QJsonObject{{QStringLiteral("files"), filesJson}, {QStringLiteral("groups"), groupsJson}})
            .toJson(QJsonDocument::Compact);

    auto makeHome = [&] {
        HomeNotifier::Dependencies deps;
        deps.library = &store;
        deps.documentsDir = dir.filePath(QStringLiteral("Documents"));
        return std::make_unique<HomeNotifier>(deps);
    };

    // Loading: the stored rows read into the library on the store's thread, waited for.
    std::unique_ptr<HomeNotifier> home;
    const double init = measure([&] { load(*home); }, [&] { home = makeHome(); });
    const double parse = measure([&] { (void)QJsonDocument::fromJson(stored); });
    figure("init", init, parse);
    if (home->state().movieFiles().size() != 10000 || home->state().tvGroups().size() != 1000)
        return 1;

    // The stored record texts read into records (the bulk of init), beside QJsonDocument reading
    // the same texts into the same records.
    QList<QByteArray> fileTexts;
    QList<QByteArray> groupTexts;
    for (const MediaFile &f : library.files)
        fileTexts.append(f.toJsonString().toUtf8());
    for (const MediaGroup &g : library.groups)
        groupTexts.append(g.toJsonString().toUtf8());
    int read = 0;
    const double readTexts = measure([&] {
        for (const QByteArray &text : fileTexts)
            read += MediaFile::fromJsonUtf8(text).ok();
        for (const QByteArray &text : groupTexts)
            read += MediaGroup::fromJsonUtf8(text).ok();
    });
    const double readDocuments = measure([&] {
        for (const QByteArray &text : fileTexts)
            read += RecordJson::fromUtf8TextViaDocument<MediaFile>(text, "MediaFile").ok();
        for (const QByteArray &text : groupTexts)
            read += RecordJson::fromUtf8TextViaDocument<MediaGroup>(text, "MediaGroup").ok();
    });
    figure("read_record_texts", readTexts, readDocuments);
    if (read != 2 * kRuns * (fileTexts.size() + groupTexts.size()))
        return 1;

    // One delayed save of one new film, until the store has committed it.
    int added = 0;
    const double save = measure(
        [&] {
            home->saveBeforeExit();
            store.waitForIdle();
        },
        [&] { home->addFiles({LibraryFixtures::film(QStringLiteral("Saved %1.mkv").arg(added++))}); });
    const double write = measure([&] {
        (void)QJsonDocument(QJsonObject{{QStringLiteral("files"), filesJson}, {QStringLiteral("groups"), groupsJson}})
            .toJson(QJsonDocument::Compact);
    });
    figure("save", save, write);

    // One search keystroke on each tab: the state, both list models and their row changes.
    double slowest = 0;
    for (int tab = 0; tab < 3; ++tab) {
        home->setTab(tab);
        home->setSearchQuery(QStringLiteral("serie"));
        int n = 0;
        const double keystroke = measure([&] { home->setSearchQuery(n++ % 2 ? QStringLiteral("series 1") : QStringLiteral("series 12")); });
        slowest = std::max(slowest, keystroke);
    }
    const double scan = measure([&] {
        int hits = 0;
        const QString query = QStringLiteral("series 12");
        for (const MediaFile &f : library.files)
            hits += f.name.toLower().contains(query) || (f.title && f.title->toLower().contains(query));
        for (const MediaGroup &g : library.groups)
            hits += g.name.toLower().contains(query);
        (void)hits;
    });
    figure("search_keystroke", slowest, scan);

    // The list models at 20,000 films: a new sort order moves every row, and clearing a search that
    // matched nothing brings every row back. Baseline: sorting the 20,000 names alone.
    {
        const LibraryFixtures::Library big = LibraryFixtures::large(20000, 0, 0);
        const QString bigFile = dir.filePath(QStringLiteral("big.sqlite"));
        storeLibrary(bigFile, big);
        LibraryThread bigStore(bigFile, nullptr);
        HomeNotifier::Dependencies deps;
        deps.library = &bigStore;
        deps.documentsDir = dir.filePath(QStringLiteral("Documents"));
        HomeNotifier bigHome(deps);
        load(bigHome);
        bigHome.setTab(0);
        int n = 0;
        const double resort = measure([&] { bigHome.setSortOrder(n++ % 2 ? SortOrder::nameAZ : SortOrder::nameZA); });
        int m = 0;
        const double refill = measure([&] { bigHome.setSearchQuery(m++ % 2 ? QStringLiteral("no such film") : QString()); });
        if (bigHome.filesModel()->rowCount() != 20000 && bigHome.filesModel()->rowCount() != 0)
            return 1;
        const double sortNames = measure([&] {
            QStringList names;
            names.reserve(big.files.size());
            for (const MediaFile &f : big.files)
                names.append(f.name);
            std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) > 0; });
        });
        figure("resort_20000_rows", resort, sortNames);
        figure("search_refill_20000_rows", refill, sortNames);
    }

    // The body of one push (what the cloud document receives).
    const double push = measure([&] { (void)CloudDocumentCodec::pushBody(library.files, library.groups, {}); });
    figure("push_body", push, write);
    return 0;
}
