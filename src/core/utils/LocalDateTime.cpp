#include "core/utils/LocalDateTime.h"

#include <QRegularExpression>

namespace LocalDateTime {

QString toText(const StoredDateTime &dateTime)
{
    QString text = dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (dateTime.extraMicroseconds() > 0)
        text += QStringLiteral("%1").arg(dateTime.extraMicroseconds(), 3, 10, QLatin1Char('0'));
    return text;
}

std::optional<StoredDateTime> fromText(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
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
