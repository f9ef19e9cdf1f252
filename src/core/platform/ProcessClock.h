#pragma once

#include <QtGlobal>

// Milliseconds since this process was started by the system (not since main() ran), so that
// start-up figures include loading the program and its libraries.
qint64 millisecondsSinceProcessStart();
