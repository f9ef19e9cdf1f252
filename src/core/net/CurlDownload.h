#pragma once

#include "core/net/CancelToken.h"
#include "core/net/HttpTypes.h"
#include "core/net/Origins.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

// One GET streamed straight into a file by libcurl on a thread of its own: the body never passes
// through the interface thread, which only hears of the answer's head, the bytes on disk and the
// end (through queued calls) and awaits the outcome.
//
// The rules are those of every transfer of the program:
// - redirects are followed here, hop by hop, only when the request says so, under the program's
//   rule (Origins::RedirectChain): credentials and every other header that is not plain stay behind
//   at a hop to another origin, and a refused answer after such a hop says so;
// - two clocks: `connect` until the connection stands (TLS included), then `idle` without a single
//   byte of the answer (zero: no limit);
// - certificates are always verified; the standard proxy variables are honoured;
// - only an answer whose status the request accepts (`validateStatus`, else 2xx) reaches the file:
//   the body of any other is never written;
// - the request's token cancels (Kind::Cancelled with its reason).
//
//   CurlDownload::Job job;
//   job.request = HttpRequest::make("GET", url);   // an absolute address
//   job.filePath = partPath;
//   job.placement = [](const HttpResponse &) { return CurlDownload::Placement(qint64(0)); };
//   CurlDownload::Result result = co_await CurlDownload::run(std::move(job));
class CurlDownload {
public:
    static constexpr int kMaxRedirects = Origins::RedirectChain::kMaxRedirects;

    struct Clocks {
        std::chrono::milliseconds connect{30000};
        std::chrono::milliseconds idle{0};
    };

    // Where the body of an accepted answer goes: how many bytes of the file stay before it (the
    // file is cut there and the body written from there on), or a refusal (nothing is written and
    // the transfer fails as cancelled with that text).
    using Placement = std::variant<qint64, QString>;

    struct Job {
        // An absolute http(s) address, the headers to send, followRedirects and validateStatus
        // (called on the transfer's thread: it must only look at its argument).
        std::shared_ptr<HttpRequest> request;
        QString filePath;
        // Called on the transfer's thread with an accepted answer's head: looks only at its arguments.
        std::function<Placement(const HttpResponse &head)> placement;
        // Called on the caller's thread, in this order: the accepted head with the bytes kept,
        // then the bytes in the file as they grow (not every step: the latest when the caller gets to it).
        std::function<void(const HttpResponse &head, qint64 kept)> onHead;
        std::function<void(qint64 bytesInFile)> onProgress;
        CancelToken cancel;
        Clocks clocks;
    };

    struct Result {
        // The accepted head (with an empty body) once the last byte is on the disk, or the failure.
        HttpOutcome outcome;
        // The file could not be written (a full disk, a folder that cannot be written): why.
        std::optional<QString> diskFailure;
        // The length of the file when an answer went to it (kept bytes and what came after them).
        std::optional<qint64> bytesInFile;
    };

    // Never throws.
    static QCoro::Task<Result> run(Job job);

    // Starts loading the transport on a thread of its own, so that a caller that first has to look
    // up the address (a round trip of its own) does not wait for both in turn. Cheap once loaded.
    static void prepare();
};
