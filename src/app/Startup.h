#pragma once

#include "app/cli/CommandLine.h"

class QGuiApplication;

// The start-up sequence of the window program: window preparation, the error hook, the media
// engine, the deep-link intake, then the screen tree. Each step that fails is logged and the start
// goes on.
int runCiravoApp(QGuiApplication &app, const CommandLine &commandLine);
