#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line.
struct CommandLine {
    QString configFile;     // --config FILE
    QString dataDir;        // --data-dir DIR
    QString screenshotFile; // --screenshot FILE: render the first frame to a PNG and exit
    QString homeScreenshotFile; // --screenshot-home FILE: the same for the first frame of the loaded home screen
    QStringList playTargets; // play FILE_OR_URL...: the window opens on the player for the first, the rest follow
    QString command;        // a subcommand ("parse-name", ...) or empty for the window
    QStringList commandArgs;
    QStringList links;      // ciravo: links given to the window
    bool showHelp = false;
    bool showVersion = false;
    QString error;          // set when the arguments cannot be understood

    static CommandLine parse(const QStringList &arguments);
    static QString helpText();
    // A run that renders one picture and exits (no hand-over to a running window).
    bool takesScreenshot() const { return !screenshotFile.isEmpty() || !homeScreenshotFile.isEmpty(); }
    bool runsWindow() const { return !showHelp && !showVersion && command.isEmpty() && error.isEmpty(); }
};
