#include "core/ByteRange.h"

#include <QRegularExpression>
#include <limits>

namespace {

// A position of any length: one beyond every file is as good as the largest number.
qint64 position(QStringView digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : std::numeric_limits<qint64>::max();
}

} // namespace

ByteRange ByteRange::of(const QByteArray &rangeHeader, qint64 size)
{
    const QByteArray range = rangeHeader.trimmed();
    if (range.isEmpty())
        return {};
    // One range only; a list of ranges is answered with the whole file.
    static const QRegularExpression single(QStringLiteral("^bytes=([0-9]*)-([0-9]*)$"));
    const QRegularExpressionMatch m = single.match(QString::fromLatin1(range));
    if (!m.hasMatch())
        return {};
    const QStringView first = m.capturedView(1), last = m.capturedView(2);
    qint64 start = 0, end = size - 1;
    if (first.isEmpty()) {
        if (last.isEmpty())
            return {};
        const qint64 suffix = position(last);
        start = suffix == 0 ? size : qMax<qint64>(0, size - suffix); // a suffix of none is unsatisfiable
    } else {
        start = position(first);
        if (!last.isEmpty())
            end = qMin(position(last), size - 1);
    }
    if (start >= size || start > end)
        return {Kind::Unsatisfiable, 0, -1};
    return {Kind::Part, start, end};
}
