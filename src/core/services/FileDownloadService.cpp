#include "core/services/FileDownloadService.h"

#include "core/l10n/FixedTexts.h"
#include "core/library/LibraryThread.h"
#include "core/library/OfflineCopyRows.h"
#include "core/net/ApiExceptions.h"
#include "core/net/CurlDownload.h"
#include "core/services/OfflineCopyNames.h"
#include "core/services/ResolverService.h"
#include "core/services/WebDavResolverService.h"
#include "core/utils/InBackground.h"
#include "core/utils/UrlRedaction.h"
#include "core/utils/VideoFormat.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <system_error>

Q_LOGGING_CATEGORY(lcDownload, "ciravo.download")

using namespace std::chrono_literals;

namespace {

const QString kClosed = QStringLiteral("The download service was closed");

// A connection within 30 s; then a transfer fails only after an hour without a single byte.
const CurlDownload::Clocks kClocks{30s, 3600s};

QString diskMessage(const QString &reason)
{
    return FixedTexts::downloadDirNotWritable(reason);
}

void ensureAlive(const QPointer<FileDownloadService> &self)
{
    if (!self)
        throw ApiException(std::nullopt, kClosed);
}

LibraryThread &libraryOf(const QPointer<LibraryThread> &library)
{
    if (!library)
        throw ApiException(std::nullopt, kClosed);
    return *library;
}

QCoro::Task<> nothingToDo()
{
    co_return;
}

// Runs a change of the copies' rows in one transaction on the store's thread; nothing when the
// store is only looked at. (Not a coroutine: this compiler destroys some lambdas twice when they
// are coroutine parameters.)
QCoro::Task<> changeRows(const QPointer<LibraryThread> &library, std::function<void(LibraryDatabase &)> change)
{
    if (libraryOf(library).isReadOnly())
        return nothingToDo();
    return libraryOf(library).call([change = std::move(change)](LibraryDatabase &db) { db.write([&] { change(db); }); });
}

QCoro::Task<std::optional<OfflineCopyRows::Row>> findRow(QPointer<LibraryThread> library, QString id)
{
    auto find = [id](LibraryDatabase &db) { return OfflineCopyRows::find(db, id); };
    co_return co_await libraryOf(library).call(std::move(find));
}

void throwIfCancelled(const CancelToken &cancel)
{
    if (cancel.isCancelled())
        throw HttpFailure(HttpFailure::Kind::Cancelled, cancel.reason(), nullptr);
}

// What one download knows across its tries.
struct TransferState {
    QString partPath;
    qint64 onDisk = 0; // bytes of the temporary file kept from earlier tries
    std::optional<qint64> total; // the full length, when the server tells it
    QByteArray validator; // strong ETag, else Last-Modified, of the first whole answer
    bool acceptsRanges = false;
    double reported = -1; // the last fraction reported
    FileDownloadService::Progress onProgress;

    bool canResume() const { return acceptsRanges && !validator.isEmpty() && onDisk > 0; }
};

struct ContentRange {
    qint64 first = 0;
    std::optional<qint64> total;
};

// "bytes 100-199/1000" or "bytes 100-199/*".
std::optional<ContentRange> parseContentRange(const QByteArray &value)
{
    static const QRegularExpression pattern(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(value.trimmed()));
    if (!m.hasMatch())
        return std::nullopt;
    ContentRange range;
    range.first = m.captured(1).toLongLong();
    if (m.captured(3) != QLatin1String("*"))
        range.total = m.captured(3).toLongLong();
    return range;
}

// What tells a changed file from the one the bytes on disk came from.
QByteArray validatorOf(const HttpResponse &head)
{
    const QByteArray etag = head.header("etag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag;
    return head.header("last-modified").trimmed();
}

// Where one try's answer goes in the temporary file: a part continues the bytes on disk (when it
// starts right after them), the whole file starts from the top. Runs on the transfer's thread.
CurlDownload::Placement placeAnswer(const HttpResponse &head, qint64 onDisk)
{
    if (head.statusCode != 206)
        return qint64(0);
    const auto range = parseContentRange(head.header("content-range"));
    if (!range || range->first != onDisk)
        return QStringLiteral("The server answered with another part of the file");
    return onDisk;
}

// Learns from an accepted answer's head what the file is and whether a broken transfer may continue.
void takeHead(TransferState &state, const HttpResponse &head, qint64 kept)
{
    if (head.statusCode == 206) {
        if (const auto range = parseContentRange(head.header("content-range")))
            state.total = range->total;
    } else {
        // The whole file: a first try, a server without ranges, or a file that changed.
        bool ok = false;
        const qint64 length = head.header("content-length").trimmed().toLongLong(&ok);
        state.total = ok && length > 0 ? std::optional<qint64>(length) : std::nullopt;
        state.validator = validatorOf(head);
        state.acceptsRanges = head.header("accept-ranges").trimmed().compare("bytes", Qt::CaseInsensitive) == 0;
    }
    state.onDisk = kept;
}

void reportProgress(TransferState &state, qint64 bytesInFile)
{
    if (!state.total || !state.onProgress)
        return;
    const double fraction = double(bytesInFile) / double(*state.total);
    // 1 is reported once the copy is in place; small steps are not worth a redraw.
    if (fraction >= 1.0 || fraction < state.reported + 0.001)
        return;
    state.reported = fraction;
    state.onProgress(fraction);
}

bool isBrokenTransfer(const HttpFailure &failure)
{
    return failure.kind == HttpFailure::Kind::Connection || failure.kind == HttpFailure::Kind::ReceiveTimeout
        || failure.kind == HttpFailure::Kind::ConnectTimeout;
}

QString randomSuffix()
{
    return QString::number(QRandomGenerator::system()->generate64() & 0xffffffffffULL, 36);
}

// Creates the download folder and removes temporary files that an earlier run of this copy left
// behind (a crash or a kill); those of transfers under way stay. Answers an error text.
QString prepareFolder(const QString &folder, const QString &copyName, const QStringList &busy)
{
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return QStringLiteral("cannot create the folder %1").arg(folder);
    const QStringList leftovers = QDir(folder).entryList({copyName + QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
    for (const QString &name : leftovers) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!busy.contains(path))
            QFile::remove(path);
    }
    return {};
}

// Streams the address into the temporary file, trying a broken transfer again (from the bytes on
// disk when the server allows) up to FileDownloadService::kRetries times.
QCoro::Task<> transferInto(QString url, HttpHeaders headers, CancelToken cancel, CurlDownload::Clocks clocks,
                           TransferState &state)
{
    for (int attempt = 0;; ++attempt) {
        if (!state.canResume())
            state.onDisk = 0;
        if (state.total && state.onDisk == *state.total && state.onDisk > 0)
            co_return; // the last try broke off after the last byte

        auto request = HttpRequest::make("GET", url);
        request->headers = headers;
        // Byte counts and ranges refer to the file itself, not to a compressed form of it.
        request->setHeader("Accept-Encoding", "identity");
        if (state.onDisk > 0) {
            request->setHeader("Range", "bytes=" + QByteArray::number(state.onDisk) + '-');
            request->setHeader("If-Range", state.validator);
        }
        // Redirects are followed; the credentials go along only on their own server's origin.
        request->validateStatus = [](int status) { return status == 200 || status == 206; };

        CurlDownload::Job job;
        job.request = request;
        job.filePath = state.partPath;
        job.placement = [onDisk = state.onDisk](const HttpResponse &head) { return placeAnswer(head, onDisk); };
        bool began = false;
        job.onHead = [&state, &began](const HttpResponse &head, qint64 kept) {
            began = true;
            takeHead(state, head, kept);
        };
        job.onProgress = [&state](qint64 bytesInFile) { reportProgress(state, bytesInFile); };
        job.cancel = cancel;
        job.clocks = clocks;
        CurlDownload::Result result = co_await CurlDownload::run(std::move(job));
        if (result.diskFailure) {
            qCDebug(lcDownload).noquote() << "[Download] writing failed:" << *result.diskFailure;
            throw ApiException(std::nullopt, diskMessage(*result.diskFailure));
        }
        if (result.bytesInFile)
            state.onDisk = *result.bytesInFile;
        HttpOutcome outcome = std::move(result.outcome);
        if (const auto *response = std::get_if<HttpResponse>(&outcome)) {
            if (!state.total || state.onDisk == *state.total)
                co_return;
            // An answer shorter than announced is as broken as a dropped connection; one longer
            // than announced cannot be trusted at all, so the next try starts from the top.
            const bool tooLong = state.onDisk > *state.total;
            if (tooLong)
                state.acceptsRanges = false;
            outcome = HttpFailure(HttpFailure::Kind::Connection,
                                  tooLong ? QStringLiteral("The answer was longer than announced")
                                          : QStringLiteral("The answer ended early"),
                                  request, *response);
        }
        const HttpFailure &failure = std::get<HttpFailure>(outcome);
        if (cancel.isCancelled())
            throw HttpFailure(HttpFailure::Kind::Cancelled, cancel.reason(), request);
        // A server that never answered is not tried again; one that broke off mid-answer is.
        const bool broke = isBrokenTransfer(failure) && (began || attempt > 0);
        if (!broke || attempt >= FileDownloadService::kRetries)
            throw failure;
        qCDebug(lcDownload).noquote() << "[Download] transfer broke (" << failure.message << ") at" << state.onDisk
                                     << "bytes; try" << attempt + 2 << (state.canResume() ? "continues" : "starts again");
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(FileDownloadService::kRetryPauseMs * (attempt + 1));
        co_await pause;
        throwIfCancelled(cancel);
    }
}

} // namespace

FileDownloadService::FileDownloadService(ResolverService *resolver, LibraryThread *library, QString downloadDir,
                                         QObject *parent)
    : QObject(parent)
    , m_resolver(resolver)
    , m_library(library)
    , m_downloadDir(QDir::cleanPath(downloadDir))
{
}

FileDownloadService::~FileDownloadService()
{
    // A transfer runs on a thread of its own: without this it would go on to its end.
    for (CancelToken &transfer : m_activeParts)
        transfer.cancel(kClosed);
}

QString FileDownloadService::invalidIdMessage(const QString &id)
{
    QString shown = id.left(48);
    for (QChar &c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QChar(0xfffd);
    }
    return FixedTexts::badDownloadFileId(shown);
}

std::optional<QString> FileDownloadService::failureText(const std::exception_ptr &error)
{
    const QString prefix = FixedTexts::downloadFailedPrefix();
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure &failure) {
        if (failure.kind == HttpFailure::Kind::Cancelled)
            return std::nullopt;
        return prefix + failure.message;
    } catch (const ApiException &e) {
        return prefix + e.message();
    } catch (const std::exception &e) {
        return prefix + QString::fromUtf8(e.what());
    } catch (...) {
        return prefix + QStringLiteral("unknown error");
    }
}

QCoro::Task<FileDownloadService::Source> FileDownloadService::_sourceOf(MediaFile file)
{
    QPointer<ResolverService> resolver = m_resolver;
    if (!resolver)
        throw ApiException(std::nullopt, kClosed);
    Source source;
    if (file.path.startsWith(QLatin1String("webdav:"))) {
        const WebDavPlayInfo info = co_await resolver->getWebDavPlayInfo(file);
        source.url = info.url;
        for (const auto &[name, value] : info.headers)
            source.headers.append({name.toUtf8(), value.toUtf8()});
    } else {
        source.url = co_await resolver->getPlayUrl(file);
    }
    const QUrl url(source.url);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw ApiException(std::nullopt, FixedTexts::notDownloadable());
    co_return source;
}

QCoro::Task<QString> FileDownloadService::downloadToLocal(MediaFile file, std::optional<CancelToken> cancelToken,
                                                          Progress onProgress)
{
    QPointer<FileDownloadService> self(this);
    if (const auto problem = OfflineCopyNames::idProblem(file.id)) {
        qCDebug(lcDownload).noquote() << "[Download] refused a record whose id" << *problem;
        throw ApiException(std::nullopt, invalidIdMessage(file.id));
    }
    const CancelToken cancel = cancelToken.value_or(CancelToken());
    const QString id = file.id;

    CurlDownload::prepare();
    const Source source = co_await _sourceOf(file);
    ensureAlive(self);
    throwIfCancelled(cancel);

    const QString folder = m_downloadDir;
    const QString copyName = OfflineCopyNames::fileName(id, file.name);
    const QString target = folder + QLatin1Char('/') + copyName;
    const QString part = target + QLatin1Char('.') + randomSuffix() + QStringLiteral(".part");
    auto prepare = [folder, copyName, busy = m_activeParts.keys()] { return prepareFolder(folder, copyName, busy); };
    const QString prepareError = co_await inBackground(std::move(prepare));
    ensureAlive(self);
    if (!prepareError.isEmpty()) {
        qCDebug(lcDownload).noquote() << "[Download]" << id << "failed:" << prepareError;
        throw ApiException(std::nullopt, diskMessage(prepareError));
    }
    throwIfCancelled(cancel);

    qCDebug(lcDownload).noquote() << "[Download]" << id << "from" << redactUrls(source.url);
    m_activeParts.insert(part, cancel);
    std::exception_ptr error;
    bool lengthKnown = false;
    try {
        TransferState state;
        state.partPath = part;
        state.onProgress = onProgress;
        co_await transferInto(source.url, source.headers, cancel, kClocks, state);
        lengthKnown = state.total.has_value();
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        m_activeParts.remove(part);

    if (!error) {
        auto moveIntoPlace = [part, target] {
            std::error_code ec;
            std::filesystem::rename(part.toStdU16String(), target.toStdU16String(), ec);
            return ec ? QString::fromStdString(ec.message()) : QString();
        };
        const QString renameError = co_await inBackground(std::move(moveIntoPlace));
        if (!renameError.isEmpty())
            error = std::make_exception_ptr(ApiException(std::nullopt, diskMessage(renameError)));
    }
    if (error) {
        auto removePart = [part] { return QFile::remove(part); };
        co_await inBackground(std::move(removePart));
        std::rethrow_exception(error);
    }
    ensureAlive(self);

    auto record = [id, target, text = file.toJsonString()](LibraryDatabase &db) { OfflineCopyRows::put(db, id, target, text); };
    co_await changeRows(m_library, std::move(record));
    ensureAlive(self);
    qCDebug(lcDownload).noquote() << "[Download]" << id << "saved as" << copyName;
    if (onProgress && lengthKnown)
        onProgress(1.0);
    Q_EMIT downloadsChanged();
    co_return target;
}

QCoro::Task<std::optional<QString>> FileDownloadService::getLocalPath(QString id)
{
    QPointer<FileDownloadService> self(this);
    if (!OfflineCopyNames::hasKeysOfItsOwn(id))
        co_return std::nullopt;
    const std::optional<OfflineCopyRows::Row> row = co_await findRow(m_library, id);
    if (!row || !row->path)
        co_return std::nullopt;
    const QString path = *row->path;
    auto exists = [path] { return QFileInfo(path).isFile(); };
    const bool present = co_await inBackground(std::move(exists));
    if (present)
        co_return path;
    ensureAlive(self);
    bool forgotten = false;
    // Only if the row still names that copy: a download may have finished meanwhile.
    auto forget = [id, path, &forgotten](LibraryDatabase &db) { forgotten = OfflineCopyRows::forgetPath(db, id, path); };
    co_await changeRows(m_library, std::move(forget));
    if (self && forgotten) {
        qCDebug(lcDownload).noquote() << "[Download]" << id << "copy is gone from the disk";
        Q_EMIT downloadsChanged();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> FileDownloadService::isRecorded(QString id)
{
    if (!OfflineCopyNames::hasKeysOfItsOwn(id))
        co_return false;
    const std::optional<OfflineCopyRows::Row> row = co_await findRow(m_library, id);
    co_return row.has_value();
}

QCoro::Task<> FileDownloadService::deleteLocalFile(QString id)
{
    QPointer<FileDownloadService> self(this);
    if (!m_library || !OfflineCopyNames::hasKeysOfItsOwn(id))
        co_return;
    const std::optional<OfflineCopyRows::Row> row = co_await findRow(m_library, id);
    if (!row)
        co_return;
    if (row->path) {
        // Only a file this service named for this id is deleted, whatever the row holds.
        auto remove = [path = *row->path, id] {
            const QFileInfo info(path);
            return info.isFile() && OfflineCopyNames::isCopyName(info.fileName(), id) && QFile::remove(path);
        };
        co_await inBackground(std::move(remove));
    }
    if (!self)
        co_return;
    auto forget = [id](LibraryDatabase &db) { OfflineCopyRows::forget(db, id); };
    co_await changeRows(m_library, std::move(forget));
    if (self)
        Q_EMIT downloadsChanged();
}

QCoro::Task<QList<MediaFile>> FileDownloadService::listDownloadedFiles(QList<MediaFile> films)
{
    QPointer<FileDownloadService> self(this);
    if (!m_library)
        co_return {};
    struct Copy {
        QString id;
        QString path;
        std::optional<QString> record;
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
    };
    auto readRows = [](LibraryDatabase &db) { return OfflineCopyRows::all(db); };
    const QList<OfflineCopyRows::Row> rows = co_await libraryOf(m_library).call(std::move(readRows));
    QList<Copy> copies;
    for (const OfflineCopyRows::Row &row : rows) {
        if (row.path)
            copies.append({row.id, *row.path, row.record, false, 0, {}});
    }
    auto inspect = [copies]() mutable {
        for (Copy &copy : copies) {
            const QFileInfo info(copy.path);
            copy.exists = !copy.path.isEmpty() && info.isFile();
            copy.size = info.size();
            copy.modified = info.lastModified();
        }
        return copies;
    };
    copies = co_await inBackground(std::move(inspect));
    if (!self || !m_library)
        co_return {};

    QList<MediaFile> records;
    QList<Copy> gone;
    for (const Copy &copy : std::as_const(copies)) {
        if (!copy.exists) {
            gone.append(copy);
            continue;
        }
        if (copy.record) {
            if (ReadResult<MediaFile> stored = MediaFile::fromJsonString(*copy.record)) {
                records.append(*stored);
                continue;
            }
        }
        const auto film = std::find_if(films.cbegin(), films.cend(), [&](const MediaFile &f) { return f.id == copy.id; });
        if (film != films.cend()) {
            records.append(*film);
            continue;
        }
        MediaFile built;
        built.id = copy.id;
        built.name = QFileInfo(copy.path).fileName();
        built.path = copy.path;
        built.size = copy.size;
        built.format = VideoFormatParsing::toVideoFormat(QFileInfo(copy.path).suffix()).value_or(FileFormat::mp4);
        built.category = FileCategory::movie;
        built.addedAt = copy.modified;
        records.append(built);
    }
    if (!gone.isEmpty()) {
        // Only rows that still name the copy that is gone: a download may have finished meanwhile.
        auto forget = [gone](LibraryDatabase &db) {
            for (const Copy &copy : gone)
                OfflineCopyRows::forgetCopyAt(db, copy.id, copy.path);
        };
        co_await changeRows(m_library, std::move(forget));
        if (self)
            Q_EMIT downloadsChanged();
    }
    co_return records;
}
