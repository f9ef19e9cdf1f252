// Feeds arbitrary arguments (the input cut at NUL bytes, as the system hands them over) to the
// command-line parser: what it reads is always what was given, links are only links of our scheme,
// and a command or `play` takes every argument after it.
#include "FuzzCheck.h"
#include "app/DeepLinkIntake.h"
#include "app/cli/CliCommand.h"
#include "app/cli/CommandLine.h"

#include <cstdint>
#include <cstdlib>

// The parser reads the command table for its names only; no command runs here.
int runParseNameCommand(const QStringList &, CliContext &) { std::abort(); }
// Aborting turns a command that runs during parsing into a crash the fuzzer reports.
int runLibraryCommand(const QStringList &, CliContext &) { std::abort(); }
int runDownloadCommand(const QStringList &, CliContext &) { std::abort(); }
int runDownloadsCommand(const QStringList &, CliContext &) { std::abort(); }
int runShowCommand(const QStringList &, CliContext &) { std::abort(); }

namespace {

// The size test comes first so that the start position given to mid() is never negative. An empty
// tail always matches.
bool endsWith(const QStringList &arguments, const QStringList &tail)
{
    return arguments.size() >= tail.size() && arguments.mid(arguments.size() - tail.size()) == tail;
}

// Accepts both spellings, "--config=a" and "--config" followed by "a". The search starts at 1 to
// pass over the program name. value(i + 1) gives an empty string past the end, which cannot match
// because the caller passes only non-empty values.
bool givenAsValue(const QStringList &arguments, const QString &option, const QString &value)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == option + QLatin1Char('=') + value || (arguments[i] == option && arguments.value(i + 1) == value))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList arguments{QStringLiteral("ciravo")};
    // Splitting empty input still yields one empty piece, so the parser gets at least one argument
    // after the program name. Invalid UTF-8 is replaced during decoding, and the checks below
    // compare with the decoded text, not the raw bytes.
    for (const QByteArray &piece : QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0'))
        arguments.append(QString::fromUtf8(piece));

    const CommandLine cl = CommandLine::parse(arguments);
    (void)cl.takesScreenshot();
    if (cl.runsWindow())
        fuzzCheck(cl.error.isEmpty() && cl.command.isEmpty(), "only a clean line without a command opens the window");
    for (const QString &link : cl.links) {
        fuzzCheck(arguments.contains(link), "a link is one of the arguments");
        // Feeding the link back alone must return it unchanged, which also catches a link that was
        // altered on the way.
        fuzzCheck(DeepLinkIntake::linksIn({link}) == QStringList{link}, "a link is of our scheme");
    }
    if (!cl.command.isEmpty()) {
        bool known = false;
        for (const CliCommand &c : cliCommands())
            known = known || cl.command == QLatin1String(c.name);
        fuzzCheck(known, "a command is one of the table");
        // For "ciravo --config a c x --y" with command c, the tail must be c, x, --y: what follows
        // the command belongs to it, even if it looks like an option.
        fuzzCheck(endsWith(arguments, QStringList{cl.command} + cl.commandArgs), "a command takes every argument after it");
        fuzzCheck(cl.playTargets.isEmpty(), "a command plays nothing");
    }
    if (!cl.playTargets.isEmpty())
        fuzzCheck(endsWith(arguments, QStringList{QStringLiteral("play")} + cl.playTargets), "play takes every argument after it");
    // Pairs each option with the field it fills. A new option that takes a value needs a row here
    // to be checked.
    const std::pair<const char *, const QString *> values[] = {{"--config", &cl.configFile},
                                                               {"--data-dir", &cl.dataDir},
                                                               {"--screenshot", &cl.screenshotFile},
                                                               {"--screenshot-home", &cl.homeScreenshotFile}};
    for (const auto &[option, value] : values) {
        // An empty field may mean the option was absent, so there is nothing to look for.
        if (!value->isEmpty())
            fuzzCheck(givenAsValue(arguments, QLatin1String(option), *value), "an option's value is the one given");
    }
    return 0;
}
