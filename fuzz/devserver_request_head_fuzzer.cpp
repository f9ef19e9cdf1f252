// Feeds arbitrary bytes, as the head of a request sent to the development back end, to its head
// reader: a head is refused with a status and a reason or read, and a head that is read has a path
// target without ".." segments and a body length within the limit.
#include "FuzzCheck.h"
#include "http/RequestHead.h"

#include <cstdint>

namespace {
constexpr qint64 kMaxBody = 5 * 1024 * 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray head(reinterpret_cast<const char *>(data), qsizetype(size));
    const RequestHead parsed = RequestHead::parse(head, kMaxBody);
    fuzzCheck((parsed.refusal == 0) == parsed.reason.isEmpty(), "a refusal, and only a refusal, says why");
    if (parsed.refusal != 0) {
        fuzzCheck(parsed.refusal == 400 || parsed.refusal == 411 || parsed.refusal == 413, "a refusal is a client error");
        fuzzCheck(!parsed.keepAlive, "a refused request ends its connection");
        return 0;
    }
    const HttpRequest &r = parsed.request;
    fuzzCheck(r.target.startsWith('/'), "the target is a path");
    fuzzCheck(!r.segments.contains(QStringLiteral("..")), "no segment climbs out");
    fuzzCheck(!r.path.contains(QChar(0)), "no NUL in the path");
    fuzzCheck(parsed.bodyLength >= 0 && parsed.bodyLength <= kMaxBody, "the body length is within the limit");
    fuzzCheck(r.header("transfer-encoding").isEmpty(), "no chunked bodies");
    for (const auto &[name, value] : r.headers)
        fuzzCheck(!name.isEmpty() && !name.contains('\n') && !value.contains('\n'), "headers are single lines");
    (void)r.queryValue(QStringLiteral("path"));
    (void)r.bearerToken();
    return 0;
}
