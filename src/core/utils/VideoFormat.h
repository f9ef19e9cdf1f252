#pragma once

#include "core/models/MediaEnums.h"

#include <QStringView>
#include <optional>

namespace VideoFormatParsing {
// The container named by the text after the last "." of a file name or bare extension (the whole
// text when it has no point), in any letter case; none when it is not a known video format.
std::optional<FileFormat> toVideoFormat(QStringView text);
}
