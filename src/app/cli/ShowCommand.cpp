#include "app/DeepLinkIntake.h"
#include "app/cli/CliCommand.h"
#include "core/config/AppPaths.h"

// ciravo show PATH: the running window of the data dir opens the screen at PATH ("/film-info/ID" or
// "/episode-list/ID" of a group of its library, "/settings"), over what it shows. Used to reach a
// screen that no other screen leads to, and by scripts that take pictures of screens.
int runShowCommand(const QStringList &args, CliContext &context)
{
    if (args.size() != 1 || !args.first().startsWith(QLatin1Char('/'))) {
        context.err << "Usage: ciravo show PATH   open the screen at PATH in the running window, for example\n"
                       "                          /episode-list/GROUP_ID (GROUP_ID from `ciravo library list`)\n";
        context.err.flush();
        return 2;
    }
    const auto answers = DeepLinkIntake::sendCommands(context.paths.instanceSocketName(),
                                                      {QStringLiteral("show ") + args.first()});
    QString error;
    if (!answers)
        error = QStringLiteral("no program of this data dir is running");
    else if (answers->isEmpty())
        error = QStringLiteral("the running program does not take the show command");
    else if (answers->first() != QLatin1String("shown"))
        error = answers->first().section(QLatin1Char(' '), 1);
    if (!error.isEmpty()) {
        context.err << "ciravo show: " << error << "\n";
        context.err.flush();
        return 1;
    }
    return 0;
}
