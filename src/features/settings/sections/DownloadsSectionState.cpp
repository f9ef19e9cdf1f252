/*
 * Turns the list of offline copies into rows for the settings page. The constructor takes a hold
 * on the list, follows its changed signal and loads at once; the destructor releases the hold. A
 * load waits for the list and then for the cover checks on a background thread, and after both
 * waits it gives up if the object is gone or a newer load has begun. Deleting changes no rows
 * directly: they follow from the list's signal.
 */
#include "features/settings/sections/DownloadsSectionState.h"

#include "core/services/DownloadedFiles.h"
#include "core/services/FileDownloadService.h"
#include "core/utils/FormatBytes.h"
#include "core/utils/InBackground.h"

#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace {

// A cover that is a local file which exists; "" for anything else (an address, a missing file).
QString localThumbnail(const std::optional<QString> &coverPath)
{
    if (!coverPath || coverPath->isEmpty() || coverPath->startsWith(QLatin1String("http")))
        return {};
    return QFileInfo(*coverPath).isFile() ? QUrl::fromLocalFile(*coverPath).toString() : QString();
}

} // namespace

DownloadsSectionState::DownloadsSectionState(DownloadedFiles *files, FileDownloadService *service,
                                             PlayHandOver handOver, QObject *parent)
    : QObject(parent)
    , m_source(files)
    , m_service(service)
    , m_handOver(std::move(handOver))
{
    if (files) {
        files->hold();
        connect(files, &DownloadedFiles::changed, this, &DownloadsSectionState::reload);
    }
    reload();
}

DownloadsSectionState::~DownloadsSectionState()
{
    // The guarded pointer is null when the list was destroyed first; there is then nothing to
    // release.
    if (m_source)
        m_source->release();
}

qint64 DownloadsSectionState::totalSize() const
{
    qint64 total = 0;
    for (const MediaFile &file : m_files)
        total += file.size;
    return total;
}

QString DownloadsSectionState::totalSizeText() const
{
    return formatBytes(totalSize());
}

QString DownloadsSectionState::formatLabel(FileFormat format)
{
    switch (format) {
    case FileFormat::mp4:
        return QStringLiteral("MP4");
    case FileFormat::mkv:
        return QStringLiteral("MKV");
    case FileFormat::avi:
        return QStringLiteral("AVI");
    case FileFormat::mov:
        return QStringLiteral("MOV");
    case FileFormat::m3u8:
        return QStringLiteral("HLS");
    case FileFormat::m4v:
        return QStringLiteral("M4V");
    case FileFormat::ts:
        return QStringLiteral("TS");
    }
    // Reached by a value that no case above names.
    return QStringLiteral("MP4");
}

void DownloadsSectionState::reload()
{
    load();
}

QCoro::Task<> DownloadsSectionState::load()
{
    QPointer<DownloadsSectionState> self(this);
    const quint64 generation = ++m_generation;
    QPointer<DownloadedFiles> source = m_source;
    if (!source)
        co_return;
    QList<MediaFile> files;
    bool failed = false;
    try {
        files = co_await source->get();
    } catch (...) {
        // The list of files stays empty here, so a failed read shows no rows and a total of zero
        // beside the failed flag.
        failed = true;
    }
    if (!self || generation != m_generation)
        co_return;
    // Only the cover paths go into the background work, so it touches neither this object nor the
    // records.
    QList<std::optional<QString>> covers;
    for (const MediaFile &file : std::as_const(files))
        covers.append(file.coverPath);
    // One entry is added per cover, empty ones included, so that index i below means the same file
    // in both lists.
    auto thumbnails = [covers] {
        QStringList result;
        for (const auto &cover : covers)
            result.append(localThumbnail(cover));
        return result;
    };
    // Testing whether a file exists can block on a slow disk, so it is done away from the
    // interface thread.
    const QStringList pictures = co_await inBackground(std::move(thumbnails));
    if (!self || generation != m_generation)
        co_return;

    m_files = files;
    m_failed = failed;
    m_loading = false;
    m_rows.clear();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const MediaFile &file = files.at(i);
        const QString format = formatLabel(file.format);
        const QString size = formatBytes(file.size);
        m_rows.append(QVariantMap{{QStringLiteral("id"), file.id},
                                  {QStringLiteral("title"), file.displayName()},
                                  {QStringLiteral("formatLabel"), format},
                                  {QStringLiteral("sizeText"), size},
                                  {QStringLiteral("details"), format + QStringLiteral(" · ") + size},
                                  {QStringLiteral("thumbnail"), pictures.value(i)}});
    }
    Q_EMIT changed();
}

QString DownloadsSectionState::play(const QString &id)
{
    // Searches the records of the last finished load, the same ones the rows on the page were made
    // from.
    for (const MediaFile &file : std::as_const(m_files)) {
        if (file.id == id) {
            if (m_handOver)
                m_handOver(file);
            return QStringLiteral("/video-player/") + id;
        }
    }
    return {};
}

void DownloadsSectionState::remove(const QString &id)
{
    deleteCopy(id);
}

// The id is taken by value because the coroutine may outlive the caller's string.
QCoro::Task<> DownloadsSectionState::deleteCopy(QString id)
{
    QPointer<FileDownloadService> service = m_service;
    if (service)
        co_await service->deleteLocalFile(id); // the list of copies then signals a change
}
