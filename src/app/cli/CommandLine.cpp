/*
 * Turns the argument list into a CommandLine in one pass from left to right, and builds the help
 * text. Options and ciravo links may come before a command; the first command word, or play,
 * claims all that follows it. Nothing is printed or run here: a problem goes into the error field,
 * which ends the pass and makes runsWindow() false, so it is up to the caller to report it.
 */
#include "app/cli/CommandLine.h"

#include "app/DeepLinkIntake.h"
#include "app/cli/CliCommand.h"

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine cl;
    // Takes both spellings of an option: with --config=a.json the text after the 9-character
    // prefix is the value, and with --config a.json the next argument is, even if it begins with a
    // dash. In the second case i moves on, so the loop doesn't read the value as an argument of
    // its own.
    auto takeValue = [&](int &i, const QString &option, QString *target) {
        const QString arg = arguments.at(i);
        const QString prefix = option + QLatin1Char('=');
        if (arg.startsWith(prefix)) {
            *target = arg.mid(prefix.size());
        } else if (i + 1 < arguments.size()) {
            *target = arguments.at(++i);
        } else {
            cl.error = QStringLiteral("%1 needs a value").arg(option);
        }
    };
    // Index 0 holds the program name. The loop stops at the first error, so a later one can't
    // replace it.
    for (int i = 1; i < arguments.size() && cl.error.isEmpty(); ++i) {
        const QString arg = arguments.at(i);
        // Tested first, so that --help after a command reaches that command instead of setting
        // showHelp.
        if (!cl.command.isEmpty()) {
            cl.commandArgs.append(arg); // everything after a command belongs to it
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            cl.showHelp = true;
        } else if (arg == QLatin1String("--version") || arg == QLatin1String("-v")) {
            cl.showVersion = true;
        } else if (arg == QLatin1String("--config") || arg.startsWith(QLatin1String("--config="))) {
            takeValue(i, QStringLiteral("--config"), &cl.configFile);
        } else if (arg == QLatin1String("--data-dir") || arg.startsWith(QLatin1String("--data-dir="))) {
            takeValue(i, QStringLiteral("--data-dir"), &cl.dataDir);
        } else if (arg == QLatin1String("--screenshot-home") || arg.startsWith(QLatin1String("--screenshot-home="))) {
            takeValue(i, QStringLiteral("--screenshot-home"), &cl.homeScreenshotFile);
        } else if (arg == QLatin1String("--screenshot") || arg.startsWith(QLatin1String("--screenshot="))) {
            takeValue(i, QStringLiteral("--screenshot"), &cl.screenshotFile);
        } else if (arg == QLatin1String("play")) {
            cl.playTargets = arguments.mid(i + 1); // everything after it is a file or an address
            // Ends the loop, as the rest has been taken already.
            i = arguments.size();
            if (cl.playTargets.isEmpty())
                cl.error = QStringLiteral("play needs a file or an address");
        } else if (!DeepLinkIntake::linksIn({arg}).isEmpty()) {
            cl.links.append(arg);
        } else if (arg.startsWith(QLatin1Char('-'))) {
            cl.error = QStringLiteral("unknown option %1").arg(arg);
        } else {
            bool known = false;
            for (const CliCommand &c : cliCommands())
                known = known || arg == QLatin1String(c.name);
            if (!known)
                cl.error = QStringLiteral("unknown command %1").arg(arg);
            else
                cl.command = arg;
        }
    }
    return cl;
}

QString CommandLine::helpText()
{
    QString text = QStringLiteral(
        "Usage: ciravo [options] [ciravo:LINK]\n"
        "       ciravo [options] COMMAND [ARGS...]\n"
        "\n"
        "Ciravo, a video library and player. Without a command it opens the window.\n"
        "\n"
        "Options:\n"
        "  --config FILE       overlay deployment settings from a JSON object file\n"
        "  --data-dir DIR      keep preferences and everything else under DIR (or CIRAVO_DATA_DIR)\n"
        "  --screenshot FILE   render the first frame of the window to a PNG, print the\n"
        "                      milliseconds from process start to that frame, and exit\n"
        "  --screenshot-home FILE  the same for the first frame of the home screen that shows\n"
        "                      the library once it is loaded (tiles, or the empty library)\n"
        "  --version           print the version\n"
        "  --help              print this help\n"
        "\n"
        "Commands:\n"
        "  play FILE_OR_URL... open the window on the player for the first video file or address,\n"
        "                      with the others as its playlist\n");
    // The table supplies the rest of the list; play is written out above because it has no entry
    // there.
    for (const CliCommand &c : cliCommands())
        text += QStringLiteral("  %1\n").arg(QLatin1String(c.synopsis));
    return text;
}
