/*
 * Starts the program either as a console command or as the windowed application, depending on the
 * parsed command line. The arguments are read first because they decide which kind of Qt
 * application object is created. Console commands end with their own exit code; the window path
 * sets up graphics, locale and termination handling before it runs the application.
 */
#include "app/Startup.h"
#include "app/cli/CliCommand.h"
#include "app/cli/CommandLine.h"
#include "app/platform/GraphicsApiChoice.h"
#include "core/platform/TerminationWatch.h"
#include "core/config/AppPaths.h"
#include "core/config/AppSettings.h"
#include "core/platform/AllocatorTuning.h"
#include "core/utils/LocalDateTime.h"
#include "core/platform/ProcessClock.h"
#include "features/video_player/MediaEngine.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <clocale>
#include <cstdio>

// A statically linked QML plugin is registered only if something refers to it, which this macro
// does.
Q_IMPORT_QML_PLUGIN(CiravoPlugin)

static int runCommandLine(const CommandLine &cl)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!cl.error.isEmpty()) {
        err << "ciravo: " << cl.error << "\n" << "Try 'ciravo --help'.\n";
        return 2;
    }
    if (cl.showHelp) {
        out << CommandLine::helpText();
        return 0;
    }
    // Error, help and version are dealt with before the settings are loaded, so a bad
    // configuration file cannot stop them.
    if (cl.showVersion) {
        out << "ciravo " << CIRAVO_VERSION << "\n";
        return 0;
    }
    // The configuration file is laid over the defaults; without one the defaults are used as they
    // are.
    AppSettings settings = AppSettings::defaults();
    QString error;
    if (!cl.configFile.isEmpty() && !AppSettings::loadOverlay(cl.configFile, &settings, &error)) {
        err << "ciravo: " << error << "\n";
        return 2;
    }
    const AppPaths paths(cl.dataDir);
    CliContext context{settings, paths, out, err};
    for (const CliCommand &command : cliCommands()) {
        if (cl.command == QLatin1String(command.name))
            return command.run(cl.commandArgs, context);
    }
    // No entry of the command table has this name.
    return 2;
}

int main(int argc, char *argv[])
{
    millisecondsSinceProcessStart();
    AllocatorTuning::atStart();
    LocalDateTime::pinTimeZone();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine commandLine = CommandLine::parse(arguments);

    QCoreApplication::setApplicationName(QStringLiteral("Ciravo"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ciravo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CIRAVO_VERSION));

    if (!commandLine.runsWindow()) {
        QCoreApplication app(argc, argv);
        // On Unix the application constructor adopts the locale of the environment, so the numeric
        // part is reset after it, here and in the window path.
        std::setlocale(LC_NUMERIC, "C");
        return runCommandLine(commandLine);
    }

    // Before any window exists.
    QQuickWindow::setGraphicsApi(GraphicsApiChoice::choose(GraphicsApiChoice::thisMachine()));
    QGuiApplication app(argc, argv);
    // libmpv refuses to start under a numeric locale other than "C".
    std::setlocale(LC_NUMERIC, "C");
    // Asked from outside to end (SIGTERM, Ctrl+C, ...), the program saves and is gone within 2 s.
    TerminationWatch termination(std::chrono::milliseconds(1800));
    const int exitCode = runCiravoApp(app, commandLine, &termination);
    // Runs while the application object still exists, since that is destroyed only when main
    // returns.
    MediaEngine::waitForReleases(3000);
    return exitCode;
}
