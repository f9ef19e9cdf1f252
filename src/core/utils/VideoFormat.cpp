/*
 * Lower-cases the extension and looks it up among the FileFormat names: "Film.MKV" is searched as
 * "mkv", while "a.torrent" stops at the length check.
 */
#include "core/utils/VideoFormat.h"

#include <QString>

namespace VideoFormatParsing {

std::optional<FileFormat> toVideoFormat(QStringView text)
{
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    const QStringView extension = dot >= 0 ? text.mid(dot + 1) : text;
    if (extension.size() > 4) // longer than every format name
        return std::nullopt;
    return enumFromValueName<FileFormat>(extension.toString().toLower());
}

} // namespace VideoFormatParsing
