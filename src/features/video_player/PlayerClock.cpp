/*
 * Formats a second count as clock text, counting negatives as zero.
 */
#include "features/video_player/PlayerClock.h"

QString fmtTime(qint64 seconds)
{
    const qint64 s = qMax<qint64>(0, seconds);
    // The modulo matters past an hour: 3725 / 60 is 62, shown as 02 in "01:02:05".
    const QString mm = QStringLiteral("%1").arg((s / 60) % 60, 2, 10, QLatin1Char('0'));
    const QString ss = QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
    if (s < 3600)
        return mm + QLatin1Char(':') + ss;
    return QStringLiteral("%1").arg(s / 3600, 2, 10, QLatin1Char('0')) + QLatin1Char(':') + mm + QLatin1Char(':') + ss;
}
