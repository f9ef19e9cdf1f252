/*
 * Ties each command word to the function that runs it and to its line of help. CommandLine::parse
 * accepts a command word only if it finds it here, and helpText prints the synopses in this order,
 * so an entry added here needs no change in the parser.
 */
#include "app/cli/CliCommand.h"

// Each command is defined in its own file under app/cli/; this table lists them for dispatch and --help.

int runParseNameCommand(const QStringList &args, CliContext &context);
int runLibraryCommand(const QStringList &args, CliContext &context);
int runDownloadCommand(const QStringList &args, CliContext &context);
int runDownloadsCommand(const QStringList &args, CliContext &context);
int runShowCommand(const QStringList &args, CliContext &context);

const QList<CliCommand> &cliCommands()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const QList<CliCommand> commands = {
        {"parse-name", "parse-name NAME...  print season, episode, show name and audio hints of file names",
         runParseNameCommand},
        {"library", "library list|export FILE|import FILE  print, back up or merge in the library of the data dir",
         runLibraryCommand},
        {"download", "download ID...  make offline copies of library films, with their progress", runDownloadCommand},
        {"downloads", "downloads list|delete ID  print the offline copies (JSON lines) or delete one", runDownloadsCommand},
        {"show", "show PATH  open the screen at PATH (such as /episode-list/GROUP_ID) in the running window",
         runShowCommand},
    };
    return commands;
}
