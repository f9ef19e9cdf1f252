#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Date-times as stored in records: ISO-8601 text of the local time with milliseconds and no zone
// designator ("2024-05-01T20:15:03.250"). Reading accepts any ISO-8601 date-time (with or without
// fraction or zone) and gives local time.
namespace LocalDateTime {
QString toText(const QDateTime &dateTime);
std::optional<QDateTime> fromText(const QString &text);
}
