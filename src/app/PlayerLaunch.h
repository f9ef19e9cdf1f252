#pragma once

#include <QStringList>

class QQmlEngine;
class VideoPlayerRegistry;

// Opens the player route of the window on the first of the files or addresses given on the
// command line, with all of them as the playlist.
namespace PlayerLaunch {

// False when there is nothing to play or the window's router cannot be found.
bool open(QQmlEngine &engine, VideoPlayerRegistry &players, const QStringList &targets);

} // namespace PlayerLaunch
