// One offline copy made by the program's own download service, for bench/downloads/run.
//
//   bench_download CONFIG DATA_DIR idle
//       builds the services and stops (the idle program, for a memory baseline)
//   bench_download CONFIG DATA_DIR download SERVER_KEY PATH
//       downloads that index-server file and prints {"ms": ..., "bytes": ...}: milliseconds from
//       the request for its address to the copy in place, and the copy's size.
// The documents folder (where the copy lands) is CIRAVO_DOCUMENTS_DIR.

#include "app/AppContainer.h"
#include "core/models/MediaGroup.h"
#include "core/services/FileDownloadService.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: bench_download CONFIG DATA_DIR idle|download [SERVER_KEY PATH]\n");
        return 2;
    }
    AppSettings settings = AppSettings::defaults();
    QString error;
    if (!AppSettings::loadOverlay(args.at(1), &settings, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    AppContainer container(settings, AppPaths(args.at(2)));
    FileDownloadService *service = container.fileDownloadService();
    if (args.at(3) == QLatin1String("idle"))
        return 0;

    MediaFile file;
    file.serverKey = args.value(4);
    file.path = args.value(5);
    file.id = MediaGroup::idFromPath(file.path);
    file.name = QFileInfo(file.path).fileName();
    QElapsedTimer clock;
    clock.start();
    QString path;
    try {
        path = QCoro::waitFor(service->downloadToLocal(file));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "download failed: %s\n", e.what());
        return 1;
    }
    const qint64 ms = clock.elapsed();
    std::printf("{\"ms\": %lld, \"bytes\": %lld}\n", static_cast<long long>(ms),
                static_cast<long long>(QFileInfo(path).size()));
    return 0;
}
