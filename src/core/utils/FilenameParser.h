#pragma once

#include "core/models/MediaEnums.h"

#include <QList>
#include <QString>
#include <optional>

// The numbers and hints parsed from one file name; never stored.
struct EpisodeInfo {
    std::optional<int> season;  // only with a season-and-episode marker ("S01E02")
    std::optional<int> episode; // none: the file is a film
    QList<AudioLang> audioLangs; // in the order longTieng, vietSub, thuyetMinh; each at most once
};

// Reads season and episode numbers, the show name and audio-language hints from a bare file name
// (no folder part, usually with its extension). Stateless besides its patterns; never fails.
//
// A season-and-episode marker ("S1E2", "s02.ep003", "Yes2E05") wins over an episode-only marker
// ("EP12", not after a letter), wherever each stands in the name.
class FilenameParser {
public:
    static EpisodeInfo parse(const QString &fileName);
    // The name up to the first marker (a marker at the very start cuts nothing), with runs of
    // ".", "_" and "-" turned into spaces and trimmed; keeps the letter case. May be empty.
    static QString showName(const QString &fileName);
};
