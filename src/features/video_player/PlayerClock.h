#pragma once

#include <QString>

// The clock form of a number of seconds: "mm:ss" under an hour, else "hh:mm:ss"; every part has at
// least two digits and hours are not limited to two. 59 -> "00:59", 3600 -> "01:00:00".
QString fmtTime(qint64 seconds);
