/*
 * Makes, lists and deletes offline copies from the command line. Both entry points check their
 * arguments, turn them into text commands such as "download-file ID" and give these to a
 * CommandRunner, which returns one line of text per command. The first word of an answer tells the
 * outcome, and the text from the third word on is the path or the error message. While a download
 * runs, its progress lines go through a callback to ProgressPrinter. Exit codes are 0 for success,
 * 1 for a failure and 2 for wrong usage.
 */
#include "app/AppContainer.h"
#include "core/platform/Terminal.h"
#include "app/DeepLinkIntake.h"
#include "app/cli/CliCommand.h"
#include "app/cli/OfflineCopyCommands.h"
#include "core/services/FileDownloadService.h"
#include "core/storage/PreferencesStore.h"
#include "core/utils/FormatBytes.h"
#include "core/library/StoredLibrary.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <cstdio>


// ciravo download ID...  |  ciravo downloads list  |  ciravo downloads delete ID
//
// Offline copies of library films. As for the library commands, a running window of the same data
// dir does the work (it owns the preferences store); otherwise the command does it itself.


Q_LOGGING_CATEGORY(lcDownloadCommand, "ciravo.cli.download")

namespace {

const char *kDownloadUsage = "Usage: ciravo download ID...   make offline copies of library films (ids as in 'ciravo library list')\n";
const char *kDownloadsUsage =
    "Usage: ciravo downloads list        one JSON object per offline copy: {\"id\", \"path\", \"size\"}\n"
    "       ciravo downloads delete ID   delete the offline copy of a film\n";

// The command reports every result itself; the program's diagnostic lines would only clutter it.
void quietDiagnostics()
{
    // Warnings still get through, such as the one logged when the library can't be opened.
    QLoggingCategory::setFilterRules(QStringLiteral("ciravo.*.debug=false\nciravo.*.info=false"));
}

// A download takes as long as it takes; only silence this long means the window is gone.
constexpr int kWindowSilenceMs = 10 * 60 * 1000;

// Answers commands: through the running window when there is one, else in this process.
class CommandRunner {
public:
    explicit CommandRunner(CliContext &context)
        : m_context(context)
    {
    }

    // Returns at least one answer per command, in the order given. An engaged result from
    // sendCommands, even an empty one, means that a window took the request, so the work isn't
    // repeated here.
    QStringList run(const QStringList &commands, const OfflineCopyCommands::Progress &progress)
    {
        if (const auto answers = DeepLinkIntake::sendCommands(m_context.paths.instanceSocketName(), commands,
                                                              kWindowSilenceMs, progress)) {
            QStringList padded = *answers;
            // The filler has the shape of a real failure: "failed" and "-" fill the first two
            // words, so callers that print from the third word on show just the message.
            while (padded.size() < commands.size())
                padded.append(QStringLiteral("failed - the running program of this data dir does not take this command"));
            return padded;
        }
        AppContainer container(m_context.settings, m_context.paths);
        PreferencesStore *prefs = container.preferences();
        const QString documentsDir = m_context.paths.documentsDir();
        // Opens the library anew on each call, and gives an empty list if that fails. It holds the
        // container's preferences pointer, so it must not be used after the container is gone.
        auto films = [prefs, documentsDir, libraryFile = m_context.paths.libraryFile()]() -> QList<MediaFile> {
            try {
                const auto db = StoredLibrary::open(libraryFile, prefs);
                return StoredLibrary::readLists(*db, documentsDir).files;
            } catch (const LibraryDatabaseError &e) {
                qCWarning(lcDownloadCommand).noquote() << "[Download]" << e.what();
                return {};
            }
        };
        QStringList answers;
        // waitFor runs an event loop until the task is done, so the commands are carried out one
        // after another.
        for (const QString &command : commands)
            answers.append(QCoro::waitFor(OfflineCopyCommands::handle(container.fileDownloadService(), films, command, progress)));
        prefs->flush();
        return answers;
    }

private:
    CliContext &m_context;
};

// Progress of downloads: a bar redrawn in place on a terminal, a line per tenth otherwise.
class ProgressPrinter {
public:
    explicit ProgressPrinter(QTextStream &out)
        : m_out(out)
        , m_terminal(Terminal::isTerminal(stdout))
    {
    }

    // Expects "ID FRACTION": "f1 0.5" draws 15 of the 30 cells and 50%. A fraction that can't be
    // read counts as 0.
    void report(const QString &line)
    {
        const QString id = line.section(QLatin1Char(' '), 0, 0);
        const double fraction = line.section(QLatin1Char(' '), 1, 1).toDouble();
        if (m_terminal) {
            constexpr int width = 30;
            // Clamped because neither string below may get a negative length.
            const int filled = qBound(0, int(fraction * width), width);
            m_out << "\r" << id.left(12) << " [" << QString(filled, QLatin1Char('#'))
                  << QString(width - filled, QLatin1Char('.')) << "] " << QString::number(int(fraction * 100)).rightJustified(3)
                  << "%";
            m_out.flush();
            m_barShown = true;
            return;
        }
        // Rounded down: 0.37 gives 3 and prints "30%". Below 0.1 nothing is printed, and a jump
        // from 0.1 to 0.4 prints just "40%".
        const int tenth = int(fraction * 10);
        if (id != m_lastId) {
            m_lastId = id;
            m_lastTenth = 0;
        }
        if (tenth > m_lastTenth) {
            m_lastTenth = tenth;
            m_out << id << " " << tenth * 10 << "%\n";
            m_out.flush();
        }
    }

    // Ends the bar line before a result is printed.
    void settle()
    {
        // Returns to the start of the line and erases it, so no rest of the bar is left behind a
        // shorter result.
        if (m_barShown)
            m_out << "\r\033[K";
        m_barShown = false;
        // Lets the same ID, given twice in a row, count its tenths from zero again.
        m_lastId.clear();
    }

private:
    QTextStream &m_out;
    bool m_terminal;
    bool m_barShown = false;
    QString m_lastId;
    int m_lastTenth = 0;
};

// A failed ID doesn't stop the ones after it, but makes the exit code 1. A missing answer reads as
// an empty string and so counts as a failure.
int download(const QStringList &ids, CliContext &context)
{
    ProgressPrinter printer(context.out);
    CommandRunner runner(context);
    int failures = 0;
    // One at a time, so that each result follows its own progress.
    for (const QString &id : ids) {
        const QStringList answers = runner.run({QStringLiteral("download-file ") + id},
                                               [&printer](const QString &line) { printer.report(line); });
        printer.settle();
        const QString answer = answers.value(0);
        const QString verb = answer.section(QLatin1Char(' '), 0, 0);
        if (verb == QLatin1String("downloaded")) {
            // Taking everything from the third word on keeps a path with spaces whole.
            context.out << id << " downloaded to " << answer.section(QLatin1Char(' '), 2) << "\n";
        } else {
            ++failures;
            context.err << id << " failed: " << answer.section(QLatin1Char(' '), 2) << "\n";
        }
        context.out.flush();
        context.err.flush();
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int runDownloadCommand(const QStringList &args, CliContext &context)
{
    // The dash test makes "download --help" print the usage instead of looking for a film with
    // that ID.
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-'))) {
        context.err << kDownloadUsage;
        context.err.flush();
        return 2;
    }
    quietDiagnostics();
    return download(args, context);
}

int runDownloadsCommand(const QStringList &args, CliContext &context)
{
    const QString sub = args.value(0);
    quietDiagnostics();
    CommandRunner runner(context);
    if (sub == QLatin1String("list") && args.size() == 1) {
        const QString answer = runner.run({QStringLiteral("downloads-list")}, {}).value(0);
        if (!answer.startsWith(QLatin1String("copies "))) {
            context.err << "ciravo downloads: " << answer.section(QLatin1Char(' '), 2) << "\n";
            return 1;
        }
        // The 7 characters skipped are the "copies " checked above; the rest is the encoded list.
        for (const QJsonValue &copy : OfflineCopyCommands::decodeCopies(answer.mid(7)))
            context.out << QString::fromUtf8(QJsonDocument(copy.toObject()).toJson(QJsonDocument::Compact)) << "\n";
        return 0;
    }
    if (sub == QLatin1String("delete") && args.size() == 2) {
        const QString answer = runner.run({QStringLiteral("downloads-delete ") + args.at(1)}, {}).value(0);
        if (!answer.startsWith(QLatin1String("deleted "))) {
            context.err << "ciravo downloads: " << answer.section(QLatin1Char(' '), 2) << "\n";
            return 1;
        }
        context.out << "Deleted the offline copy of " << args.at(1) << "\n";
        return 0;
    }
    // Reached with no subcommand, an unknown one or the wrong number of arguments.
    context.err << kDownloadsUsage;
    context.err.flush();
    return 2;
}
