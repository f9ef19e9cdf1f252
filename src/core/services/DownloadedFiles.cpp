/*
 * Caches the list of offline copies and drops it when downloads change, when invalidate is called
 * or when the last holder lets go.
 */
#include "core/services/DownloadedFiles.h"

#include "core/services/FileDownloadService.h"

namespace {

// Both parameters are taken by value, so they live in the coroutine frame across the suspension.
QCoro::Task<QList<MediaFile>> listCopies(QPointer<FileDownloadService> service, QList<MediaFile> films)
{
    if (!service)
        co_return {};
    co_return co_await service->listDownloadedFiles(std::move(films));
}

} // namespace

DownloadedFiles::DownloadedFiles(FileDownloadService *service, Films films, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_films(std::move(films))
    , m_value([this] { return listCopies(m_service, m_films ? m_films() : QList<MediaFile>()); })
{
    connect(service, &FileDownloadService::downloadsChanged, this, &DownloadedFiles::invalidate);
}

void DownloadedFiles::invalidate()
{
    // The list is dropped before the signal, so a watcher that calls get() in response does not
    // receive the old one.
    m_value.invalidate();
    Q_EMIT changed();
}

void DownloadedFiles::release()
{
    // The first test keeps a surplus release from taking the count below zero.
    if (m_holders > 0 && --m_holders == 0)
        m_value.invalidate();
}
