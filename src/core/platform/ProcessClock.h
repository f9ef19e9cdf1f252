#pragma once

#include <QtGlobal>

#include <optional>

// Milliseconds since this process was started by the system (not since main() ran), so that
// start-up figures include loading the program and its libraries. Where the system does not tell,
// the time since the program's static data was set up.
qint64 millisecondsSinceProcessStart();

// The system's own answer, one side per platform; none where it has no way to tell.
std::optional<qint64> systemMillisecondsSinceProcessStart();
