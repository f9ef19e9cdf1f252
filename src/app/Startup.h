#pragma once

#include "app/cli/CommandLine.h"

class QGuiApplication;
class TerminationWatch;

// The start-up sequence of the window program: window preparation, the error hook, the media
// engine, the deep-link intake, then the screen tree. Each step that fails is logged and the start
// goes on. A request of `termination` ends the event loop with its exit code; the players save
// their positions as the loop ends, and the preferences are on disk before anything is torn down.
int runCiravoApp(QGuiApplication &app, const CommandLine &commandLine, TerminationWatch *termination = nullptr);
