#pragma once

#include "app/DeepLinkIntake.h"

#include <functional>

class AppContainer;

class Router;

// What the running window answers to the command line's commands (library backups, offline copies
// and the screen to show), on its own library, services and router (none before the screens exist).
DeepLinkIntake::ReportingCommandHandler windowCommandHandler(AppContainer &container,
                                                            std::function<Router *()> router = {});
