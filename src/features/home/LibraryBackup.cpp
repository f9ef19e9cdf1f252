#include "features/home/LibraryBackup.h"

#include "core/storage/PreferencesStore.h"
#include "core/utils/InBackground.h"
#include "features/home/HomeNotifier.h"
#include "features/home/LibraryStorage.h"

#include <QPointer>

namespace LibraryBackup {

namespace {

QString pathArgument(const QString &command, const QString &verb)
{
    return command.mid(verb.size()).trimmed();
}

} // namespace

QCoro::Task<QString> handleCommand(HomeNotifier *home, QString command)
{
    static const QString importVerb = QStringLiteral("library-import");
    static const QString exportVerb = QStringLiteral("library-export");
    static const QString closing = QStringLiteral("error the program is closing");
    QPointer<HomeNotifier> self(home);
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
        const HomeNotifier::MergeCount added = home->importLibrary(read.backup->files, read.backup->groups);
        co_return QStringLiteral("imported %1 %2 %3").arg(added.files).arg(added.groups).arg(read.backup->skipped);
    }
    if (command.startsWith(exportVerb + QLatin1Char(' '))) {
        if (!home->isInitialized())
            home->init();
        const QList<MediaFile> files = home->state().movieFiles();
        const QList<MediaGroup> groups = home->state().tvGroups();
        auto writeBackup = [path = pathArgument(command, exportVerb), files, groups] {
            QString e;
            writeFile(path, toJson(files, groups), &e);
            return e;
        };
        const QString error = co_await inBackground(std::move(writeBackup));
        if (!error.isEmpty())
            co_return QStringLiteral("error ") + error;
        co_return QStringLiteral("exported %1 %2").arg(files.size()).arg(groups.size());
    }
    co_return QStringLiteral("error unknown command: ") + command.section(QLatin1Char(' '), 0, 0);
}

Merged importIntoStore(PreferencesStore &prefs, const QString &documentsDir, const Contents &backup)
{
    const LibraryStorage::Lists lists = LibraryStorage::readRebasedLists(prefs, documentsDir);
    const QList<MediaFile> files = LibraryStorage::withNewIds(backup.files, lists.files);
    const QList<MediaGroup> groups = LibraryStorage::withNewIds(backup.groups, lists.groups);
    if (!files.isEmpty() || !groups.isEmpty())
        LibraryStorage::writeLists(prefs, lists.files + files, lists.groups + groups);
    return {int(files.size()), int(groups.size())};
}

QByteArray exportFromStore(const PreferencesStore &prefs, const QString &documentsDir)
{
    const LibraryStorage::Lists lists = LibraryStorage::readRebasedLists(prefs, documentsDir);
    return toJson(lists.files, lists.groups);
}

} // namespace LibraryBackup
