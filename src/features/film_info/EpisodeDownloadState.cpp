/*
 * Tracks whether one file has an offline copy and runs its download and deletion. setFile() starts
 * in Checking, and check() settles on Idle or Downloaded; start() is accepted only in Idle,
 * deleteCopy() only in Downloaded. Each coroutine remembers the generation it began with, and
 * setFile() raises it, so work for an earlier file cannot change the state of the current one.
 */
#include "features/film_info/EpisodeDownloadState.h"

#include "core/services/FileDownloadService.h"

const QString EpisodeDownloadState::kNotDownloadable = QStringLiteral("File này không hỗ trợ tải offline");

EpisodeDownloadState::EpisodeDownloadState(FileDownloadService *service, SourceAddresses addresses,
                                           AccountCheck accountCheck, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_addresses(std::move(addresses))
    , m_accountCheck(std::move(accountCheck))
{
    // A copy made or deleted elsewhere (download-all, the settings' list) shows here too.
    if (m_service)
        connect(m_service, &FileDownloadService::downloadsChanged, this, &EpisodeDownloadState::recheck);
}

QCoro::Task<> EpisodeDownloadState::recheck()
{
    // Checking and Downloading settle their own status when they end, so a change signalled
    // meanwhile is ignored.
    if (!m_file || (m_status != Idle && m_status != Downloaded))
        co_return;
    QPointer<EpisodeDownloadState> self(this);
    const quint64 generation = m_generation;
    QPointer<FileDownloadService> service = m_service;
    const std::optional<QString> path = co_await service->getLocalPath(m_file->id);
    // The status is tested again because a download may have started during the wait; writing Idle
    // would then hide it.
    if (!self || generation != m_generation || (m_status != Idle && m_status != Downloaded))
        co_return;
    setStatus(path ? Downloaded : Idle);
}

EpisodeDownloadState::~EpisodeDownloadState()
{
    if (m_cancel)
        m_cancel->cancel(QStringLiteral("disposed"));
}

void EpisodeDownloadState::setFileJson(const QString &json)
{
    if (json == m_fileJson)
        return;
    ReadResult<MediaFile> file = MediaFile::fromJsonString(json);
    m_fileJson = json;
    if (!file) {
        m_file.reset();
        Q_EMIT fileChanged();
        return;
    }
    setFile(*file);
}

void EpisodeDownloadState::setFile(const MediaFile &file)
{
    // The previous file's download is cancelled, and the raised generation below silences its late
    // progress and result.
    if (m_cancel)
        m_cancel->cancel(QStringLiteral("disposed"));
    m_cancel.reset();
    ++m_generation;
    m_file = file;
    m_fileJson = file.toJsonString();
    Q_EMIT fileChanged();
    setProgress(0);
    setStatus(Checking);
    // Must follow setStatus(Checking): check() drops its answer if the status is anything else.
    check();
}

QCoro::Task<> EpisodeDownloadState::check()
{
    QPointer<EpisodeDownloadState> self(this);
    const quint64 generation = m_generation;
    QPointer<FileDownloadService> service = m_service;
    if (!service || !m_file)
        co_return;
    const QString id = m_file->id;
    const std::optional<QString> path = co_await service->getLocalPath(id);
    if (!self || generation != m_generation || m_status != Checking)
        co_return;
    setStatus(path ? Downloaded : Idle);
}

void EpisodeDownloadState::start()
{
    if (!m_file || m_status != Idle)
        return;
    if (!m_file->canDownload(m_addresses)) {
        Q_EMIT message(kNotDownloadable, kMessageMs);
        return;
    }
    download(*m_file);
}

QCoro::Task<> EpisodeDownloadState::download(MediaFile file)
{
    // The file comes by value, since m_file may be replaced while this waits.
    QPointer<EpisodeDownloadState> self(this);
    const quint64 generation = m_generation;
    if (m_accountCheck && (file.isFshare() || file.isPikPak())) {
        const SourceHost host = file.isFshare() ? SourceHost::fshare : SourceHost::pikpak;
        // A local copy keeps the callable alive during the wait, even if this object is destroyed.
        const AccountCheck check = m_accountCheck;
        const bool proceed = co_await check(host);
        // The status is still Idle during the account check, so start() can be called again; the
        // first run to get through sets Downloading, and a second one stops here.
        if (!self || generation != m_generation || !proceed || m_status != Idle)
            co_return;
    }
    QPointer<FileDownloadService> service = m_service;
    if (!service)
        co_return;
    const CancelToken token;
    // Kept as a member so that cancel(), setFile() and the destructor can reach this download.
    m_cancel = token;
    setProgress(0);
    setStatus(Downloading);

    const FileDownloadService::Progress onProgress = [self, generation](double fraction) {
        if (self && generation == self->m_generation)
            self->setProgress(fraction);
    };
    const std::optional<CancelToken> cancelToken = token; // named: see InBackground.h on temporaries
    std::exception_ptr error;
    try {
        co_await service->downloadToLocal(file, cancelToken, onProgress);
    } catch (...) {
        error = std::current_exception();
    }
    // Success and failure both pass this test, so an outdated run cannot clear the m_cancel of a
    // newer one.
    if (!self || generation != m_generation)
        co_return;
    m_cancel.reset();
    if (!error) {
        setStatus(Downloaded);
        co_return;
    }
    setStatus(Idle);
    setProgress(0);
    // A failure without a text for the user returns to Idle silently.
    if (const std::optional<QString> text = FileDownloadService::failureText(error))
        Q_EMIT message(*text, kMessageMs);
}

void EpisodeDownloadState::cancel()
{
    // Only signals the token; the status stays Downloading until downloadToLocal() ends and
    // download() sets the outcome.
    if (m_status == Downloading && m_cancel)
        m_cancel->cancel(QStringLiteral("cancelled"));
}

void EpisodeDownloadState::deleteCopy()
{
    if (!m_file || m_status != Downloaded)
        return;
    removeCopy(m_file->id);
}

QCoro::Task<> EpisodeDownloadState::removeCopy(QString id)
{
    QPointer<EpisodeDownloadState> self(this);
    const quint64 generation = m_generation;
    QPointer<FileDownloadService> service = m_service;
    if (!service)
        co_return;
    // The status stays Downloaded until the deletion has finished.
    co_await service->deleteLocalFile(id);
    if (self && generation == m_generation)
        setStatus(Idle);
}

void EpisodeDownloadState::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void EpisodeDownloadState::setProgress(double progress)
{
    // qFuzzyCompare is relative and unsuited to values at zero, so both sides are shifted by 1: 0
    // against 0.25 is compared as 1 against 1.25.
    if (qFuzzyCompare(progress + 1, m_progress + 1))
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}
