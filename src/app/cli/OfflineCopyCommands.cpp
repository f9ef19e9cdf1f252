/*
 * Carries out the offline-copy commands as coroutines that answer in one line of text. A command
 * is split at its first space into verb and argument, then handed with the film list and the
 * download service to one coroutine per verb. The service is held through a QPointer because it
 * can be destroyed while a coroutine is suspended; the list and delete paths test it again before
 * reusing it after a wait. The JSON helpers at the end keep the list answer free of spaces and
 * read it back.
 */
#include "app/cli/OfflineCopyCommands.h"

#include "core/services/FileDownloadService.h"
#include "core/utils/InBackground.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace OfflineCopyCommands {

namespace {

const QString kDownload = QStringLiteral("download-file");
const QString kList = QStringLiteral("downloads-list");
const QString kDelete = QStringLiteral("downloads-delete");

QCoro::Task<QString> download(QPointer<FileDownloadService> service, QList<MediaFile> films, QString id,
                              Progress progress)
{
    // The iterator points into the coroutine's own copy of the list, so it stays valid while the
    // coroutine runs.
    const auto film = std::find_if(films.cbegin(), films.cend(), [&](const MediaFile &f) { return f.id == id; });
    if (film == films.cend())
        co_return QStringLiteral("failed %1 no film with this id in the library").arg(id);
    std::exception_ptr error;
    QString path;
    try {
        // Named, not a temporary of the co_await expression (this compiler destroys those twice).
        const FileDownloadService::Progress report = [id, progress](double fraction) {
            // For the id abc and a fraction of 0.25 the report reads "abc 0.2500".
            if (progress)
                progress(id + QLatin1Char(' ') + QString::number(fraction, 'f', 4));
        };
        const MediaFile record = *film;
        const std::optional<CancelToken> noCancel;
        path = co_await service->downloadToLocal(record, noCancel, report);
    } catch (...) {
        error = std::current_exception();
    }
    // An error for which failureText gives no text is reported as cancelled. The two-argument
    // arg() fills both places in one pass, so a "%1" or "%2" inside the id or the text is not
    // taken for a placeholder.
    if (error)
        co_return QStringLiteral("failed %1 %2").arg(id, FileDownloadService::failureText(error).value_or(QStringLiteral("cancelled")));
    co_return QStringLiteral("downloaded %1 %2").arg(id, path);
}

QCoro::Task<QString> list(QPointer<FileDownloadService> service, QList<MediaFile> films)
{
    const QList<MediaFile> records = co_await service->listDownloadedFiles(films);
    QStringList paths;
    for (const MediaFile &record : records) {
        // The service may go away during a wait, so it is tested on each round before the next
        // call.
        if (!service)
            co_return QStringLiteral("failed - the program is closing");
        const QString id = record.id;
        const std::optional<QString> path = co_await service->getLocalPath(id);
        // A record without a path still adds an empty entry; paths, sizes and records are matched
        // by index when the JSON is built.
        paths.append(path.value_or(QString()));
    }
    // Works on its own copy of the paths. QFileInfo gives size 0 for a file that does not exist,
    // so such a copy is listed with 0 instead of being dropped.
    auto sizes = [paths] {
        QList<qint64> result;
        for (const QString &path : paths)
            result.append(QFileInfo(path).size());
        return result;
    };
    const QList<qint64> measured = co_await inBackground(std::move(sizes));
    QJsonArray copies;
    for (qsizetype i = 0; i < records.size(); ++i)
        copies.append(QJsonObject{{QStringLiteral("id"), records.at(i).id},
                                  {QStringLiteral("path"), paths.at(i)},
                                  {QStringLiteral("size"), double(measured.at(i))}});
    co_return QStringLiteral("copies ") + encodeCopies(copies);
}

QCoro::Task<QString> remove(QPointer<FileDownloadService> service, QString id)
{
    const bool recorded = co_await service->isRecorded(id);
    if (!recorded)
        co_return QStringLiteral("failed %1 no offline copy with this id").arg(id);
    if (!service)
        co_return QStringLiteral("failed - the program is closing");
    co_await service->deleteLocalFile(id);
    co_return QStringLiteral("deleted ") + id;
}

} // namespace

bool isOfflineCopyCommand(const QString &command)
{
    const QString verb = command.section(QLatin1Char(' '), 0, 0);
    return verb == kDownload || verb == kList || verb == kDelete;
}

QCoro::Task<QString> handle(FileDownloadService *service, Films films, QString command, Progress progress)
{
    const QString verb = command.section(QLatin1Char(' '), 0, 0);
    // Everything after the first space is the argument, further spaces included: "download-file a
    // b" gives "a b".
    const QString argument = command.section(QLatin1Char(' '), 1);
    // Arguments are named, never temporaries of a co_await expression (this compiler destroys
    // those twice).
    const QPointer<FileDownloadService> downloads(service);
    if (!downloads)
        co_return QStringLiteral("failed - the program is closing");
    const QList<MediaFile> library = films ? films() : QList<MediaFile>();
    if (verb == kDownload && !argument.isEmpty())
        co_return co_await download(downloads, library, argument, progress);
    if (verb == kList && argument.isEmpty())
        co_return co_await list(downloads, library);
    if (verb == kDelete && !argument.isEmpty())
        co_return co_await remove(downloads, argument);
    // Also reached by a known verb in the wrong shape, such as downloads-list with an argument or
    // download-file without one.
    co_return QStringLiteral("failed - unknown command: ") + verb;
}

QString encodeCopies(const QJsonArray &copies)
{
    QString json = QString::fromUtf8(QJsonDocument(copies).toJson(QJsonDocument::Compact));
    // Compact JSON has spaces only inside strings, where \u0020 reads the same.
    return json.replace(QLatin1Char(' '), QStringLiteral("\\u0020"));
}

QJsonArray decodeCopies(const QString &answerTail)
{
    // Text that is not a JSON array yields an empty array, so a malformed answer looks the same as
    // a list without copies.
    return QJsonDocument::fromJson(answerTail.toUtf8()).array();
}

} // namespace OfflineCopyCommands
