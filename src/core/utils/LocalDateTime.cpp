#include "core/utils/LocalDateTime.h"

#include <QRegularExpression>

namespace LocalDateTime {

// With TZ unset, the C library looks at the zone file again on every local-time conversion (a file
// status call each, and reading a library converts one date-time per record). Naming the system
// zone file it already uses keeps the zone for the run; a zone change shows after a restart.
void pinTimeZone()
{
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
}

QString toText(const StoredDateTime &dateTime)
{
    QString text = dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (dateTime.extraMicroseconds() > 0)
        text += QStringLiteral("%1").arg(dateTime.extraMicroseconds(), 3, 10, QLatin1Char('0'));
    return text;
}

namespace {

// The digits at text[from, from + count) as a number, or -1 when any of them is not a digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form every device writes, "yyyy-MM-ddTHH:mm:ss" with an optional fraction and no zone, read
// without the general ISO reader and its pattern match (a library holds tens of thousands of these).
// Anything else, or a value out of range, is left to the general reader.
std::optional<StoredDateTime> fromStoredForm(QStringView text)
{
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    int micros = 0;
    if (text.size() > 19) {
        const qsizetype digits = text.size() - 20;
        if ((text[19] != u'.' && text[19] != u',') || digits < 1)
            return std::nullopt;
        for (qsizetype i = 20; i < text.size(); ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return std::nullopt;
        }
        // The first six digits, without rounding.
        for (qsizetype i = 0; i < 6; ++i)
            micros = micros * 10 + (i < digits ? text[20 + i].unicode() - u'0' : 0);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, micros / 1000);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime dateTime(date, time, Qt::LocalTime);
    if (!dateTime.isValid())
        return std::nullopt;
    return StoredDateTime(dateTime, micros % 1000);
}

} // namespace

std::optional<StoredDateTime> fromText(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (auto stored = fromStoredForm(trimmed))
        return stored;
    // Qt reads the fraction to the nearest millisecond; the digits are split here instead, so that
    // ".456789" is 456 ms and 789 µs rather than 457 ms.
    static const QRegularExpression fraction(QStringLiteral("(T[0-9]{2}:[0-9]{2}:[0-9]{2})[.,]([0-9]+)"));
    int extraMicroseconds = 0;
    if (const QRegularExpressionMatch m = fraction.match(trimmed); m.hasMatch()) {
        const QString digits = (m.captured(2) + QStringLiteral("000000")).left(6);
        extraMicroseconds = digits.mid(3).toInt();
        trimmed.replace(m.capturedStart(), m.capturedLength(), m.captured(1) + QLatin1Char('.') + digits.left(3));
    }
    const QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return StoredDateTime(parsed.toLocalTime(), extraMicroseconds);
}

} // namespace LocalDateTime
