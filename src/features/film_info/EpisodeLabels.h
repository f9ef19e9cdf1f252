#pragma once

#include "core/models/MediaEnums.h"
#include "core/utils/FilenameParser.h"

#include <QString>

// The short labels of an episode row: its size, its container and its audio languages.
namespace EpisodeLabels {

// None below one byte; under 1 GiB in MB with one decimal ("700.0 MB"); else in GB ("1.5 GB").
QString sizeLabel(qint64 bytes);
// "MP4", "MKV", ..., "HLS" for an m3u8 playlist.
QString formatLabel(FileFormat format);
// "Thuyết Minh", "Lồng Tiếng", "Việt Sub".
QString audioLabel(AudioLang lang);
// The size and the audio languages joined with " · "; empty when there is nothing to tell.
QString sizeAndAudio(qint64 bytes, const EpisodeInfo &info);

} // namespace EpisodeLabels
