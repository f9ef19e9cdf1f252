/*
 * Answers one command text with one line of text. Import reads the backup in the background and
 * merges it through `home`; export waits until the library is loaded, then writes a copy of its
 * lists in the background. `home` may be destroyed during a wait, so it is used again only after
 * `self` has been checked.
 */
#include "features/home/LibraryBackup.h"

#include "core/utils/InBackground.h"
#include "features/home/HomeNotifier.h"

#include <QPointer>

namespace LibraryBackup {

namespace {

QString pathArgument(const QString &command, const QString &verb)
{
    // Only the outer spaces go, so a path with spaces inside stays whole.
    return command.mid(verb.size()).trimmed();
}

} // namespace

QCoro::Task<QString> handleCommand(HomeNotifier *home, QString command)
{
    static const QString importVerb = QStringLiteral("library-import");
    static const QString exportVerb = QStringLiteral("library-export");
    static const QString closing = QStringLiteral("error the program is closing");
    QPointer<HomeNotifier> self(home);
    // The space is part of the match: the bare verb without a path ends up as an unknown command.
    if (command.startsWith(importVerb + QLatin1Char(' '))) {
        struct Read {
            std::optional<Contents> backup;
            QString error;
        };
        auto readBackup = [path = pathArgument(command, importVerb)] {
            Read r;
            r.backup = readFile(path, &r.error);
            return r;
        };
        const Read read = co_await inBackground(std::move(readBackup));
        if (!self)
            co_return closing;
        if (!read.backup)
            co_return QStringLiteral("error ") + read.error;
        const HomeNotifier::MergeCount added = co_await home->importLibrary(read.backup->files, read.backup->groups);
        if (!self)
            co_return closing;
        co_return QStringLiteral("imported %1 %2 %3").arg(added.files).arg(added.groups).arg(read.backup->skipped);
    }
    if (command.startsWith(exportVerb + QLatin1Char(' '))) {
        // Either starts the loading or waits for it, so the lists below are not taken too early.
        if (!home->isInitialized())
            co_await home->initInBackground();
        else
            co_await home->whenLoaded();
        if (!self)
            co_return closing;
        // Copies taken before the background work, so later changes to the library do not reach
        // the file being written.
        const QList<MediaFile> files = home->state().movieFiles();
        const QList<MediaGroup> groups = home->state().tvGroups();
        auto writeBackup = [path = pathArgument(command, exportVerb), files, groups] {
            QString e;
            writeFile(path, toJson(files, groups), &e);
            return e;
        };
        const QString error = co_await inBackground(std::move(writeBackup));
        // No check of `self` is needed here, as only local values are used from now on.
        if (!error.isEmpty())
            co_return QStringLiteral("error ") + error;
        co_return QStringLiteral("exported %1 %2").arg(files.size()).arg(groups.size());
    }
    co_return QStringLiteral("error unknown command: ") + command.section(QLatin1Char(' '), 0, 0);
}

} // namespace LibraryBackup
