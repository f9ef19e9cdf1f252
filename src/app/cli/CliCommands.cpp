#include "app/cli/CliCommand.h"

// Each command is defined in its own file under app/cli/; this table lists them for dispatch and --help.

int runParseNameCommand(const QStringList &args, CliContext &context);
int runLibraryCommand(const QStringList &args, CliContext &context);

const QList<CliCommand> &cliCommands()
{
    static const QList<CliCommand> commands = {
        {"parse-name", "parse-name NAME...  print season, episode, show name and audio hints of file names",
         runParseNameCommand},
        {"library", "library list|export FILE|import FILE  print, back up or merge in the library of the data dir",
         runLibraryCommand},
    };
    return commands;
}
