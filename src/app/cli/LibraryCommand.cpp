#include "app/DeepLinkIntake.h"
#include "app/cli/CliCommand.h"
#include "core/config/AppPaths.h"
#include "core/library/StoredLibrary.h"
#include "core/storage/PreferencesStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// ciravo library list | export FILE | import FILE
//
// A window of the same data dir holds the library in memory and saves it itself, so a change
// written behind its back would be overwritten by its next save. When such a window runs, the
// command is handed to it through the instance socket and the window does the work on its own
// library (the same merge as after a sign-in, saved at once and pushed to the cloud when a user is
// signed in). Otherwise the command works on the data dir's library store directly (each import is
// one transaction, so commands run at once all keep what they add).

namespace {

const char *kUsage =
    "Usage: ciravo library list           print the library as one JSON object {\"files\": [...], \"groups\": [...]}\n"
    "       ciravo library export FILE    write that object to FILE (a backup)\n"
    "       ciravo library import FILE    add the films and groups of a backup that the library lacks\n";

// The running window's answer to one command, split into words; none when no window runs.
std::optional<QStringList> askWindow(const CliContext &context, const QString &command)
{
    const auto answers = DeepLinkIntake::sendCommands(context.paths.instanceSocketName(), {command});
    if (!answers)
        return std::nullopt;
    if (answers->isEmpty())
        return QStringList{QStringLiteral("error"),
                           QStringLiteral("the running program of this data dir does not take library commands")};
    return answers->first().split(QLatin1Char(' '));
}

int reportError(CliContext &context, const QString &message)
{
    context.err << "ciravo library: " << message << "\n";
    context.err.flush();
    return 1;
}

int exportTo(CliContext &context, const QString &file, bool quiet)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    if (const auto answer = askWindow(context, QStringLiteral("library-export ") + path)) {
        if (answer->value(0) != QLatin1String("exported"))
            return reportError(context, answer->mid(1).join(QLatin1Char(' ')));
        if (!quiet)
            context.out << QStringLiteral("Exported %1 films and %2 groups from the running program to %3\n")
                               .arg(answer->value(1), answer->value(2), path);
        return 0;
    }
    QString error;
    try {
        PreferencesStore prefs(context.paths.preferencesFile());
        const auto db = StoredLibrary::open(context.paths.libraryFile(), &prefs);
        const QByteArray backup = StoredLibrary::exportBackup(*db, context.paths.documentsDir());
        prefs.flush();
        if (!LibraryBackup::writeFile(path, backup, &error))
            return reportError(context, error);
    } catch (const LibraryDatabaseError &e) {
        return reportError(context, QString::fromUtf8(e.what()));
    }
    if (!quiet)
        context.out << QStringLiteral("Exported the library to %1\n").arg(path);
    return 0;
}

int list(CliContext &context)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("library.json"));
    if (const int rc = exportTo(context, file, true); rc != 0)
        return rc;
    QFile exported(file);
    if (!exported.open(QIODevice::ReadOnly))
        return reportError(context, exported.errorString());
    context.out << QString::fromUtf8(exported.readAll());
    return 0;
}

int importFrom(CliContext &context, const QString &file)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    QString error;
    const auto backup = LibraryBackup::readFile(path, &error); // checked here so that errors show either way
    if (!backup)
        return reportError(context, error);
    QString films, groups;
    int skipped = backup->skipped;
    if (const auto answer = askWindow(context, QStringLiteral("library-import ") + path)) {
        if (answer->value(0) != QLatin1String("imported"))
            return reportError(context, answer->mid(1).join(QLatin1Char(' ')));
        films = answer->value(1);
        groups = answer->value(2);
        skipped = answer->value(3).toInt();
    } else {
        try {
            PreferencesStore prefs(context.paths.preferencesFile());
            const auto db = StoredLibrary::open(context.paths.libraryFile(), &prefs);
            const StoredLibrary::Merged merged = StoredLibrary::importBackup(*db, *backup);
            prefs.flush();
            films = QString::number(merged.files);
            groups = QString::number(merged.groups);
        } catch (const LibraryDatabaseError &e) {
            return reportError(context, QString::fromUtf8(e.what()));
        }
    }
    context.out << QStringLiteral("Imported %1 films and %2 groups").arg(films, groups);
    if (skipped > 0)
        context.out << QStringLiteral(" (%1 unreadable records skipped)").arg(skipped);
    context.out << "\n";
    return 0;
}

} // namespace

int runLibraryCommand(const QStringList &args, CliContext &context)
{
    const QString sub = args.value(0);
    if (sub == QLatin1String("list") && args.size() == 1)
        return list(context);
    if (sub == QLatin1String("export") && args.size() == 2)
        return exportTo(context, args.at(1), false);
    if (sub == QLatin1String("import") && args.size() == 2)
        return importFrom(context, args.at(1));
    context.err << kUsage;
    context.err.flush();
    return 2;
}
