/*
 * Cuts a view without copying: "a.tar.gz" gives "a.tar".
 */
#include "core/utils/FileNameStem.h"

QStringView fileNameStem(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}
