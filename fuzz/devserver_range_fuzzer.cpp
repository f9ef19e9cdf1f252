// Feeds a file size (the first eight bytes) and a Range header (the rest) to the development back
// end's range reader and compares its answer with the rules written out plainly, with positions of
// any length compared as decimal text.
#include "FuzzCheck.h"
#include "core/ByteRange.h"

#include <cstdint>
#include <cstring>

namespace {

// A position as decimal text without leading zeros ("" for zero).
QByteArray canonical(const QByteArray &digits)
{
    qsizetype i = 0;
    while (i < digits.size() && digits[i] == '0')
        ++i;
    return digits.mid(i);
}

// -1, 0 or 1 as the position `digits` is below, at or above `n` (n >= 0).
int compare(const QByteArray &digits, qint64 n)
{
    const QByteArray a = canonical(digits);
    const QByteArray b = n == 0 ? QByteArray() : QByteArray::number(n);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a < b ? -1 : a == b ? 0 : 1;
}

bool allDigits(const QByteArray &text)
{
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The rules of single byte ranges.
ByteRange expected(const QByteArray &header, qint64 size)
{
    const QByteArray range = header.trimmed();
    if (!range.startsWith("bytes=") || range.count('-') != 1)
        return {};
    const QByteArray positions = range.mid(6);
    const QByteArray first = positions.left(positions.indexOf('-')), last = positions.mid(positions.indexOf('-') + 1);
    if (!allDigits(first) || !allDigits(last) || (first.isEmpty() && last.isEmpty()))
        return {};
    const ByteRange none{ByteRange::Kind::Unsatisfiable, 0, -1};
    if (first.isEmpty()) {
        if (compare(last, 0) == 0 || size == 0)
            return none;
        // The last N bytes, or the whole file when N reaches its size.
        const qint64 start = compare(last, size) >= 0 ? 0 : size - canonical(last).toLongLong();
        return {ByteRange::Kind::Part, start, size - 1};
    }
    if (compare(first, size) >= 0)
        return none;
    const qint64 start = canonical(first).toLongLong();
    const qint64 end = last.isEmpty() || compare(last, size - 1) >= 0 ? size - 1 : canonical(last).toLongLong();
    if (start > end)
        return none;
    return {ByteRange::Kind::Part, start, end};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8)
        return 0;
    uint64_t raw = 0;
    std::memcpy(&raw, data, 8);
    const qint64 fileSize = qint64(raw % (uint64_t(1) << 50)); // files up to a petabyte
    const QByteArray header(reinterpret_cast<const char *>(data) + 8, qsizetype(size - 8));

    const ByteRange got = ByteRange::of(header, fileSize);
    const ByteRange want = expected(header, fileSize);
    fuzzCheck(got.kind == want.kind, "the range reader gives the kind of answer the rules give");
    if (got.kind == ByteRange::Kind::Part) {
        fuzzCheck(got.first == want.first && got.last == want.last, "the range reader gives the part the rules give");
        fuzzCheck(0 <= got.first && got.first <= got.last && got.last < fileSize, "a part lies within the file");
    }
    return 0;
}
