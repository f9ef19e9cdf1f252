#include "core/utils/LocalDateTime.h"

#include <QTimeZone>

namespace LocalDateTime {

QString toText(const QDateTime &dateTime)
{
    // QDateTime holds milliseconds, so the microsecond digits a reader may append are always zero
    // here and are left out.
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> fromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

} // namespace LocalDateTime
