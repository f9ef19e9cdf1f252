/*
 * Turns an episode's size, container and audio languages into short display texts, where an empty
 * text stands for nothing to show.
 */
#include "features/film_info/EpisodeLabels.h"

#include <QStringList>

namespace EpisodeLabels {

QString sizeLabel(qint64 bytes)
{
    constexpr qint64 kGiB = 1073741824;
    constexpr double kMiB = 1048576.0;
    if (bytes < 1)
        return {};
    // 734003200 bytes give "700.0 MB"; through rounding, one byte under 1 GiB shows as "1024.0
    // MB".
    if (bytes < kGiB)
        return QString::number(double(bytes) / kMiB, 'f', 1) + QLatin1String(" MB");
    return QString::number(double(bytes) / double(kGiB), 'f', 1) + QLatin1String(" GB");
}

QString formatLabel(FileFormat format)
{
    // Upper-casing the value name would give "M3U8", so the playlist is named apart.
    if (format == FileFormat::m3u8)
        return QStringLiteral("HLS");
    return enumValueName(format).toUpper();
}

QString audioLabel(AudioLang lang)
{
    switch (lang) {
    case AudioLang::thuyetMinh:
        return QStringLiteral("Thuyết Minh");
    case AudioLang::longTieng:
        return QStringLiteral("Lồng Tiếng");
    case AudioLang::vietSub:
        return QStringLiteral("Việt Sub");
    }
    return {};
}

QString sizeAndAudio(qint64 bytes, const EpisodeInfo &info)
{
    QStringList parts;
    // An empty size is left out, or the text could begin with a separator.
    if (const QString size = sizeLabel(bytes); !size.isEmpty())
        parts << size;
    for (AudioLang lang : info.audioLangs)
        parts << audioLabel(lang);
    return parts.join(QStringLiteral(" · "));
}

} // namespace EpisodeLabels
