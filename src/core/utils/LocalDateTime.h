#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// A record's date-time. QDateTime keeps milliseconds; the stored form written by other devices may
// carry microseconds ("2024-05-02T11:12:13.456789"), which are kept here beside it so that they
// survive a read and a write unchanged. Compares, sorts and converts as the QDateTime it is.
class StoredDateTime : public QDateTime {
public:
    StoredDateTime() = default;
    // Implicit: any QDateTime is a stored date-time without microseconds beyond its milliseconds.
    StoredDateTime(const QDateTime &dateTime, int extraMicroseconds = 0) // NOLINT(google-explicit-constructor)
        : QDateTime(dateTime)
        , m_extraMicroseconds(extraMicroseconds)
    {
    }
    // The microseconds (0 to 999) after the last whole millisecond.
    int extraMicroseconds() const { return m_extraMicroseconds; }

private:
    int m_extraMicroseconds = 0;
};

// Date-times as stored in records: ISO-8601 text of the local time with milliseconds, or
// microseconds when the date-time has any, and no zone designator ("2024-05-01T20:15:03.250",
// "2024-05-01T20:15:03.250123"). Reading accepts any ISO-8601 date-time (with or without fraction
// or zone), keeps up to six fraction digits without rounding, and gives local time.
namespace LocalDateTime {
// Keeps the system's time zone of the program's start for the whole run, so that converting a
// date-time to local time does not look at the zone file again each time. First thing in main().
void pinTimeZone();

QString toText(const StoredDateTime &dateTime);
std::optional<StoredDateTime> fromText(const QString &text);
}
