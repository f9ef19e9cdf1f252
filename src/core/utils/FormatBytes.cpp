/*
 * Picks the largest unit the count reaches before rounding, so one byte below 2^20 prints as "1024
 * KB" and a negative count stays in KB.
 */
#include "core/utils/FormatBytes.h"

QString formatBytes(qint64 bytes)
{
    constexpr double kGiB = 1073741824.0;
    constexpr double kMiB = 1048576.0;
    if (bytes >= qint64(kGiB))
        return QString::number(double(bytes) / kGiB, 'f', 1) + QLatin1String(" GB");
    if (bytes >= qint64(kMiB))
        return QString::number(double(bytes) / kMiB, 'f', 1) + QLatin1String(" MB");
    return QString::number(double(bytes) / 1024.0, 'f', 0) + QLatin1String(" KB");
}
