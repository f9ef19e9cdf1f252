#pragma once

#include <QString>

// The media engine (libmpv) as a process-wide facility.
namespace MediaEngine {

// Checks once per process that the engine can be used. Returns false with *error when it cannot;
// the program still starts and only playback fails.
bool initializeOnce(QString *error);

} // namespace MediaEngine
