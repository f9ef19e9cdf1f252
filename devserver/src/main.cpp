/*
 * Reads the command line into an Options value, starts a DevServer with it and runs the event loop
 * until a stop is requested. A bad port ends the program with 2 and a failed start with 1, each
 * with a message on stderr. After a good start the base address goes to stdout, and the exit code
 * that comes with the stop request becomes the program's own.
 */
#include "App.h"
#include "core/platform/TerminationWatch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Declared first and so destroyed last: the server and the termination watch below go while
    // the application object still exists.
    QCoreApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{time hh:mm:ss.zzz} %{message}"));
    QCoreApplication::setApplicationName(QStringLiteral("ciravo-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Development back end: every outside service of Ciravo on one port of 127.0.0.1.\n"
        "Prints its base address (http://127.0.0.1:PORT) on stdout once it listens."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Folder for the database and the signing secret."),
                                  QStringLiteral("dir"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Load the demo data (accounts, catalogue, host folders); the demo "
                                                 "videos are generated when missing."));
    const QCommandLineOption demoFile(QStringLiteral("demo-file"),
                                      QStringLiteral("Load this data file (the demo's form) instead of the demo data."),
                                      QStringLiteral("file"));
    const QCommandLineOption media(QStringLiteral("media"),
                                   QStringLiteral("Folder of the demo videos (default: <data>/media)."),
                                   QStringLiteral("dir"));
    const QCommandLineOption test(QStringLiteral("test"),
                                  QStringLiteral("Test mode: enables the /__admin endpoints (faults, codes, tokens)."));
    const QCommandLineOption writeConfig(QStringLiteral("write-config"),
                                         QStringLiteral("Write the program's settings overlay (for ciravo --config) "
                                                        "pointing every address at this server."),
                                         QStringLiteral("file"));
    const QCommandLineOption webdav(QStringLiteral("webdav-url"),
                                    QStringLiteral("A WebDAV server that the demo user's cloud document names."),
                                    QStringLiteral("url"));
    parser.addOptions({port, data, demo, demoFile, media, test, writeConfig, webdav});
    // Ends the process itself for --help or an unknown option, so the code below sees only a
    // command line that parsed.
    parser.process(app);

    Options options;
    bool portOk = false;
    const uint portValue = parser.value(port).toUInt(&portOk);
    // The range is checked before the cast to quint16, which would wrap: 70000 would become port
    // 4464. A negative number or other text already fails toUInt.
    if (!portOk || portValue > 65535) {
        std::fprintf(stderr, "ciravo-devserver: --port must be 0..65535\n");
        return 2;
    }
    options.port = quint16(portValue);
    // value() gives an empty string for an option that was not passed and has no default, so "not
    // given" reaches the server as an empty field.
    options.dataDir = parser.value(data);
    options.demo = parser.isSet(demo);
    options.demoFile = parser.value(demoFile);
    options.mediaDir = parser.value(media);
    options.testMode = parser.isSet(test);
    options.writeConfig = parser.value(writeConfig);
    options.webdavUrl = parser.value(webdav);

    DevServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "ciravo-devserver: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(server.baseUrl()));
    // stdout is usually buffered when it goes to a pipe; without the flush, a program that waits
    // for the address could wait forever.
    std::fflush(stdout);
    // The event loop ends on a request to stop, so that the database is closed cleanly.
    TerminationWatch termination(std::chrono::seconds(3));
    // exit() only makes exec() return, so main() ends normally and the destructors of the watch
    // and the server run.
    QObject::connect(&termination, &TerminationWatch::requested, &app, [](int exitCode) { QCoreApplication::exit(exitCode); });
    return app.exec();
}
