#pragma once

#include <QString>
#include <functional>

class HomeNotifier;
class Router;

// The running window's side of `ciravo show PATH`: opens the screen at PATH over the current one.
// A group screen's id is looked up among the library's groups and handed over through
// MediaGroupRegistry first, as the home screen does before it opens a group.
namespace ScreenCommand {

bool isShowCommand(const QString &command);
// "shown", or "error " + why (an unknown path, a group the library lacks, a window without router).
QString show(HomeNotifier *library, Router *router, const QString &command);

} // namespace ScreenCommand
