#pragma once

#include "features/video_player/MpvCore.h"

#include <memory>

// One engine made ahead of time. Creating and initialising an engine takes tens of milliseconds
// plus a trip through the thread pool; with a spare ready, a player that opens takes it at once
// and the next spare is made after that player's first frame. Process-wide.
namespace SpareEngine {

// Starts making a spare with these options beside the calling thread (making `folder` first, when
// given), unless one exists, is being made, or the program is ending.
void prepare(const MpvCore::Options &options, const QString &folder = QString());

// The spare, if it was made with exactly these options; null otherwise (a spare made with other
// options is let go).
std::shared_ptr<MpvCore> take(const MpvCore::Options &options);

// Whether a spare made with exactly these options is waiting to be taken.
bool isReady(const MpvCore::Options &options);

// For the end of the program: no more spares; waits at most timeoutMs for one being made, then
// releases the spare.
void drop(int timeoutMs);

} // namespace SpareEngine
