#include "app/cli/CliCommand.h"

// Each command is defined in its own file under app/cli/; this table lists them for dispatch and --help.

const QList<CliCommand> &cliCommands()
{
    static const QList<CliCommand> commands = {
    };
    return commands;
}
