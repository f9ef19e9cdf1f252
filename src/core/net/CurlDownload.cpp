#include "core/net/CurlDownload.h"

#include "core/platform/DiskSync.h"

#include "core/net/CurlApi.h"

#include "core/net/Origins.h"
#include "core/utils/OneShot.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QUrl>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>


namespace {

// The library's functions; loaded before the first transfer starts (see CurlDownload::run).
const CurlApi &lib()
{
    return *CurlApi::load();
}

using Clock = std::chrono::steady_clock;

// What libcurl reads from the socket at once. Measured on the loopback, larger reads (512 KiB and
// more) made the transfer slower, not faster.
constexpr long kReceiveBuffer = 128 * 1024;
constexpr std::chrono::milliseconds kReportEvery{50};

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QString seconds(std::chrono::milliseconds ms)
{
    return QString::number(ms.count() / 1000.0, 'g', 3) + QStringLiteral(" s");
}

// Runs `call` on the caller's (interface) thread, after whatever was posted before it.
template<typename Call>
void postToCaller(Call call)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

// The file an answer goes to; opened when the answer is accepted. Each piece libcurl hands over
// (at most 16 KiB) is written at once: gathering them into larger writes cost an extra copy of
// every byte and made the transfer slower, as measured on the loopback.
class PartFile {
public:
    // Opens the file (created when missing) and cuts it after `keep` bytes.
    std::optional<QString> open(const QString &path, qint64 keep)
    {
        m_file.setFileName(path);
        const QIODevice::OpenMode mode = keep > 0 ? QIODevice::ReadWrite : (QIODevice::WriteOnly | QIODevice::Truncate);
        if (!m_file.open(mode | QIODevice::Unbuffered))
            return m_file.errorString();
        if (keep > 0 && m_file.size() < keep)
            return QStringLiteral("the partial file is shorter than expected");
        if (keep > 0 && (!m_file.resize(keep) || !m_file.seek(keep)))
            return m_file.errorString();
        m_size = keep;
        return std::nullopt;
    }

    qint64 size() const { return m_size; }

    // A short write is tried again for the rest, so that the system names the cause (a full disk
    // answers the second write with "No space left on device").
    std::optional<QString> write(const char *data, qint64 length)
    {
        while (length > 0) {
            const qint64 written = m_file.write(data, length);
            if (written <= 0)
                return m_file.errorString();
            data += written;
            length -= written;
            m_size += written;
        }
        return std::nullopt;
    }

    // Makes the data durable and closes the file.
    std::optional<QString> finish()
    {
        std::optional<QString> failure;
        if (!DiskSync::file(m_file))
            failure = QStringLiteral("the file could not be flushed to the disk");
        m_file.close();
        if (!failure && m_file.error() != QFileDevice::NoError)
            failure = m_file.errorString();
        return failure;
    }

    // Closes the file; what came stays for a later try to continue from.
    void close() { m_file.close(); }

private:
    QFile m_file;
    qint64 m_size = 0;
};

// Shared by the caller and the transfer's thread.
struct Shared {
    CurlDownload::Job job;
    OneShot<CurlDownload::Result> done; // touched on the caller's thread only
    std::atomic<bool> cancelled{false};
    std::atomic<qint64> bytesInFile{0};
    std::atomic<bool> progressPosted{false};
};

// One hop: a request to one address and what became of its answer.
struct Hop {
    Hop(std::shared_ptr<Shared> owner, CURL *handle, QUrl address, PartFile &partFile)
        : sharedPtr(std::move(owner))
        , shared(*sharedPtr)
        , curl(handle)
        , url(std::move(address))
        , file(partFile)
    {
    }

    std::shared_ptr<Shared> sharedPtr; // kept alive by the calls posted to the caller
    Shared &shared;
    CURL *curl;
    QUrl url;
    PartFile &file;

    HttpResponse head; // the answer's head as it arrives
    QByteArray reason; // the status line's reason phrase
    bool accepted = false;
    std::optional<QByteArray> redirect; // where the answer's Location points, as sent
    std::optional<int> rejectedStatus;
    std::optional<QString> refusal;
    std::optional<QString> diskFailure;
    bool idleExpired = false;
    std::optional<Clock::time_point> lastByte; // since the connection stood
    Clock::time_point lastReport; // of the bytes in the file

    bool halted() const { return redirect || rejectedStatus || refusal || diskFailure; }

    void sawBytes() { lastByte = Clock::now(); }

    // The head is complete: follow, refuse or accept the answer. Answers whether to go on.
    bool decide()
    {
        long status = 0;
        lib().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        head.statusCode = int(status);
        head.url = url;
        const HttpRequest &request = *shared.job.request;
        const QByteArray location = head.header("location");
        if (request.followRedirects && isRedirect(head.statusCode) && !location.isEmpty()) {
            redirect = location;
            return false;
        }
        const bool accepts = request.validateStatus ? request.validateStatus(head.statusCode)
                                                    : head.statusCode >= 200 && head.statusCode < 300;
        if (!accepts) {
            rejectedStatus = head.statusCode;
            return false;
        }
        const CurlDownload::Placement placement = shared.job.placement(head);
        if (const auto *text = std::get_if<QString>(&placement)) {
            refusal = *text;
            return false;
        }
        const qint64 keep = std::get<qint64>(placement);
        if (auto failure = file.open(shared.job.filePath, keep)) {
            diskFailure = failure;
            return false;
        }
        accepted = true;
        shared.bytesInFile = keep;
        postToCaller([shared = sharedPtr, head = head, keep] {
            if (shared->job.onHead && !shared->cancelled)
                shared->job.onHead(head, keep);
        });
        return true;
    }
};

size_t onHeaderLine(char *data, size_t size, size_t count, void *user)
{
    Hop &hop = *static_cast<Hop *>(user);
    const size_t length = size * count;
    hop.sawBytes();
    const QByteArray line = QByteArray(data, qsizetype(length)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new head (after an interim 1xx answer, the real one): start over.
        hop.head.headers.clear();
        const qsizetype firstSpace = line.indexOf(' ');
        const qsizetype secondSpace = firstSpace < 0 ? -1 : line.indexOf(' ', firstSpace + 1);
        hop.reason = secondSpace < 0 ? QByteArray() : line.mid(secondSpace + 1).trimmed();
        return length;
    }
    if (!line.isEmpty()) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            hop.head.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        return length;
    }
    long status = 0;
    lib().easy_getinfo(hop.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200)
        return length; // an interim answer; the real head follows
    // Any other count than `length` stops the transfer.
    return hop.decide() ? length : 0;
}

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    Hop &hop = *static_cast<Hop *>(user);
    const size_t length = size * count;
    hop.sawBytes();
    if (!hop.accepted || hop.halted() || hop.shared.cancelled)
        return 0;
    if (auto failure = hop.file.write(data, qint64(length))) {
        hop.diskFailure = failure;
        return 0;
    }
    Shared &shared = hop.shared;
    shared.bytesInFile = hop.file.size();
    // A few reports a second are enough for any progress bar, and spare the caller's thread.
    const Clock::time_point now = Clock::now();
    if (now - hop.lastReport >= kReportEvery && !shared.progressPosted.exchange(true)) {
        hop.lastReport = now;
        postToCaller([shared = hop.sharedPtr] {
            shared->progressPosted = false;
            // Nothing more is reported once the caller cancelled.
            if (shared->job.onProgress && !shared->cancelled)
                shared->job.onProgress(shared->bytesInFile);
        });
    }
    return length;
}

// Called by libcurl at least once a second: the cancel token and the clock without a byte.
int onTick(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    Hop &hop = *static_cast<Hop *>(user);
    if (hop.shared.cancelled)
        return 1;
    const std::chrono::milliseconds idle = hop.shared.job.clocks.idle;
    if (idle.count() <= 0)
        return 0;
    if (!hop.lastByte) {
        // The connect clock is libcurl's own; this one starts once the request could go out.
        curl_off_t ready = 0;
        lib().easy_getinfo(hop.curl, CURLINFO_PRETRANSFER_TIME_T, &ready);
        if (ready > 0)
            hop.sawBytes();
        return 0;
    }
    if (Clock::now() - *hop.lastByte > idle) {
        hop.idleExpired = true;
        return 1;
    }
    return 0;
}

QString statusMessage(int status, const QByteArray &reason)
{
    QString message = QStringLiteral("The server answered with status %1").arg(status);
    if (!reason.isEmpty())
        message += QStringLiteral(" (%1)").arg(QString::fromLatin1(reason));
    return message;
}

// A description of a transport failure that names the cause without the address (which may hold
// keys or tokens in its query).
HttpFailure transportFailure(CURLcode code, const char *detail, const CurlDownload::Clocks &clocks,
                             const std::shared_ptr<HttpRequest> &request)
{
    using Kind = HttpFailure::Kind;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure(Kind::ConnectTimeout, QStringLiteral("No connection within ") + seconds(clocks.connect), request);
    case CURLE_COULDNT_CONNECT:
        return HttpFailure(Kind::Connection, QStringLiteral("Connection refused"), request);
    case CURLE_COULDNT_RESOLVE_HOST:
        return HttpFailure(Kind::Connection, QStringLiteral("Host not found"), request);
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpFailure(Kind::Connection, QStringLiteral("Proxy not found"), request);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return HttpFailure(Kind::BadCertificate, QStringLiteral("Certificate refused: ") + QString::fromUtf8(detail), request);
    case CURLE_SSL_CONNECT_ERROR:
        return HttpFailure(Kind::Connection, QStringLiteral("TLS handshake failed"), request);
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return HttpFailure(Kind::Connection, QStringLiteral("The server closed the connection"), request);
    default:
        return HttpFailure(Kind::Connection, QStringLiteral("Network error (%1)").arg(QString::fromUtf8(lib().easy_strerror(code))),
                           request);
    }
}

struct HeaderList {
    curl_slist *list = nullptr;
    ~HeaderList() { lib().slist_free_all(list); }
};

struct EasyHandle {
    CURL *curl = lib().easy_init();
    ~EasyHandle() { lib().easy_cleanup(curl); }
};

// Sends one request to `url` and takes its answer; `hop` holds what became of it.
CURLcode perform(EasyHandle &easy, Hop &hop, const HttpHeaders &sent, char *errorText)
{
    CURL *curl = easy.curl;
    const std::shared_ptr<HttpRequest> &request = hop.shared.job.request;
    lib().easy_reset(curl);
    HeaderList headers;
    for (const auto &[name, value] : sent) {
        // "Name;" sends a header with an empty value; "Name:" would remove it.
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        headers.list = lib().slist_append(headers.list, line.constData());
    }
    const QByteArray url = hop.url.toEncoded();
    lib().easy_setopt(curl, CURLOPT_URL, url.constData());
    lib().easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    if (request->method != "GET")
        lib().easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request->method.constData());
    // Hosts have always seen this program's downloads under the name Qt's network stack gives
    // them; a User-Agent header of the request takes its place.
    lib().easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/5.0");
    lib().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib().easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    lib().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(hop.shared.job.clocks.connect.count()));
    lib().easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    lib().easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    lib().easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeaderLine);
    lib().easy_setopt(curl, CURLOPT_HEADERDATA, &hop);
    lib().easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    lib().easy_setopt(curl, CURLOPT_WRITEDATA, &hop);
    lib().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onTick);
    lib().easy_setopt(curl, CURLOPT_XFERINFODATA, &hop);
    errorText[0] = '\0';
    return lib().easy_perform(curl);
}

// The whole transfer, on its own thread: hop after hop until an answer ends or fails.
CurlDownload::Result transfer(const std::shared_ptr<Shared> &shared)
{
    using Kind = HttpFailure::Kind;
    const std::shared_ptr<HttpRequest> &request = shared->job.request;
    Origins::RedirectChain chain(QUrl(request->path), request->headers);
    EasyHandle easy; // one handle for every hop, so that a redirect to the same server reuses the connection
    PartFile file;
    char errorText[CURL_ERROR_SIZE];
    CurlDownload::Result result;
    for (;;) {
        if (shared->cancelled)
            break;
        Hop hop(shared, easy.curl, chain.url(), file);
        const CURLcode code = perform(easy, hop, chain.headers(), errorText);
        const bool complete = code == CURLE_OK && hop.accepted && !hop.halted() && !shared->cancelled;
        if (hop.accepted) {
            // What came stays on the disk (a later try may continue from it), durable once complete.
            if (complete)
                hop.diskFailure = file.finish();
            else
                file.close();
            result.bytesInFile = file.size();
        }

        if (hop.diskFailure) {
            result.diskFailure = hop.diskFailure;
            result.outcome = HttpFailure(Kind::Cancelled, *hop.diskFailure, request);
            return result;
        }
        if (shared->cancelled)
            break;
        if (hop.refusal) {
            result.outcome = HttpFailure(Kind::Cancelled, *hop.refusal, request);
            return result;
        }
        if (hop.rejectedStatus) {
            HttpResponse response = hop.head;
            response.statusCode = *hop.rejectedStatus;
            QString message = statusMessage(response.statusCode, hop.reason);
            if (chain.leftHeadersBehind())
                message += QStringLiteral(" after a redirect to another origin, where the request's credentials are not sent");
            result.outcome = HttpFailure(Kind::BadResponse, message, request, std::move(response));
            return result;
        }
        if (hop.redirect) {
            if (const auto refusal = chain.follow(*hop.redirect)) {
                result.outcome = HttpFailure(Kind::Connection, *refusal, request);
                return result;
            }
            continue;
        }
        if (hop.idleExpired) {
            result.outcome = HttpFailure(Kind::ReceiveTimeout,
                                         QStringLiteral("No data received for ") + seconds(shared->job.clocks.idle), request);
            return result;
        }
        if (!complete) {
            result.outcome = code != CURLE_OK ? transportFailure(code, errorText, shared->job.clocks, request)
                                              : HttpFailure(Kind::Connection, QStringLiteral("The answer had no head"), request);
            return result;
        }
        result.outcome = hop.head;
        return result;
    }
    result.outcome = HttpFailure(Kind::Cancelled, QString(), request); // the reason is the token's
    return result;
}

} // namespace

void CurlDownload::prepare()
{
    static std::atomic<bool> started{false};
    if (!started.exchange(true))
        std::thread([] { CurlApi::load(); }).detach();
}

QCoro::Task<CurlDownload::Result> CurlDownload::run(Job job)
{
    const CancelToken cancel = job.cancel;
    auto shared = std::make_shared<Shared>();
    shared->job = std::move(job);
    if (cancel.isCancelled())
        co_return Result{HttpFailure(HttpFailure::Kind::Cancelled, cancel.reason(), shared->job.request), {}, {}};

    const QMetaObject::Connection onCancel = QObject::connect(
        cancel.notifier(), &CancelTokenSignal::cancelled, cancel.notifier(), [shared] { shared->cancelled = true; });
    // The thread holds what it needs; a caller that goes away before the end lets it finish alone.
    std::thread([shared] {
        // The first transfer of the run loads the library, here rather than on the caller's thread.
        QString unavailable;
        Result result = CurlApi::load(&unavailable)
            ? transfer(shared)
            : Result{HttpFailure(HttpFailure::Kind::Connection, unavailable, shared->job.request), {}, {}};
        postToCaller([shared, result = std::move(result)]() mutable { shared->done.resolve(std::move(result)); });
    }).detach();

    Result result = co_await shared->done;
    QObject::disconnect(onCancel);
    if (cancel.isCancelled()) {
        auto *failure = std::get_if<HttpFailure>(&result.outcome);
        if (!failure || failure->kind == HttpFailure::Kind::Cancelled || failure->kind == HttpFailure::Kind::Connection)
            result.outcome = HttpFailure(HttpFailure::Kind::Cancelled, cancel.reason(), shared->job.request);
    }
    co_return result;
}
