#pragma once

#include <QString>

// The media engine (libmpv) as a process-wide facility.
namespace MediaEngine {

// Checks once per process that the engine can be used. Returns false with *error when it cannot;
// the program still starts and only playback fails.
bool initializeOnce(QString *error);

// Lets the spare engine go and waits (at most timeoutMs) until every engine released so far has
// shut down. Called once the windows are gone, so that no engine thread outlives main().
void waitForReleases(int timeoutMs);

} // namespace MediaEngine
