#pragma once

#include "features/video_player/MediaTrack.h"

#include <QString>

// How tracks are named in the audio and subtitle sheets. These texts are fixed: they do not follow
// the interface language.
namespace TrackLabels {

// The display name of a language code ("vie" -> "Tiếng Việt"); an unknown code in upper case; an
// empty code gives an empty name.
QString languageName(const QString &code);

// "Auto" and "Tắt" for the pseudo-tracks; otherwise the language name and the title joined by
// " — ", or one of them followed by " (Track <id>)", or "Track <id>" alone.
QString trackLabel(const QString &title, const QString &language, const QString &id);

// The subtitle format badge ("SRT", "ASS", "PGS", ...) from the codec or, without one, from the
// decoder name; empty when nothing is known.
QString subFormatLabel(const MediaTrack &track);

} // namespace TrackLabels
