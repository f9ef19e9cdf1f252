/*
 * Carries out a show command in the running window: it resolves the path, makes sure that a group
 * screen's record is registered, and only then pushes the route. Each error returns before the
 * push, so the current screen stays.
 */
#include "app/ScreenCommand.h"

#include "app/Router.h"
#include "features/home/HomeNotifier.h"
#include "features/home/MediaGroupRegistry.h"

namespace ScreenCommand {

namespace {
// The trailing space is part of the match, so "show" alone or "showcase" is not taken.
const QString kVerb = QStringLiteral("show ");
} // namespace

bool isShowCommand(const QString &command)
{
    return command.startsWith(kVerb);
}

QString show(HomeNotifier *library, Router *router, const QString &command)
{
    // Expects a command that passed isShowCommand, as the prefix is cut off by length alone: "show
    // /settings" gives "/settings".
    const QString path = command.mid(kVerb.size()).trimmed();
    if (!router)
        return QStringLiteral("error the window has no screens yet");
    const RouteMatch match = Router::match(path);
    if (match.route == QLatin1String("notFound"))
        return QStringLiteral("error no screen at ") + path;
    if (match.route == QLatin1String("videoPlayer"))
        return QStringLiteral("error the player opens with `ciravo play`");
    if (match.route == QLatin1String("filmInfo") || match.route == QLatin1String("episodeList")) {
        // A group that is already registered needs no library search, so it opens even when the
        // library is null.
        if (!MediaGroupRegistry::get(match.param)) {
            bool found = false;
            if (library) {
                for (const MediaGroup &group : library->state().tvGroups()) {
                    if (group.id == match.param) {
                        MediaGroupRegistry::registerGroup(group);
                        found = true;
                        break;
                    }
                }
            }
            if (!found)
                return QStringLiteral("error no group %1 in the library").arg(match.param);
        }
    }
    // Pushed as given, still percent-encoded; the decoded id served only for the lookup.
    router->push(path);
    return QStringLiteral("shown");
}

} // namespace ScreenCommand
