#pragma once

#include "app/DeepLinkIntake.h"

class AppContainer;

// What the running window answers to the command line's commands (library backups and offline
// copies), on its own library and services.
DeepLinkIntake::ReportingCommandHandler windowCommandHandler(AppContainer &container);
