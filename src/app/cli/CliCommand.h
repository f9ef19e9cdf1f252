#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

struct AppSettings;
class AppPaths;

// Everything a command of the command-line surface may use. Commands run on a QCoreApplication
// (no display needed) and print to out/err.
struct CliContext {
    const AppSettings &settings;
    const AppPaths &paths;
    QTextStream &out;
    QTextStream &err;
};

struct CliCommand {
    const char *name;
    const char *synopsis; // shown by --help
    std::function<int(const QStringList &args, CliContext &context)> run;
};

// The table of commands; each command lives in its own file under app/cli/.
const QList<CliCommand> &cliCommands();
