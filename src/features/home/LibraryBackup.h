#pragma once

#include "features/home/LibraryBackupFile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class HomeNotifier;
class PreferencesStore;

// The library's backups (see LibraryBackupFile.h) as the command line and the running program use them.
namespace LibraryBackup {

// The running program's answers to the command line's library commands (handed over through the
// instance socket): "library-import PATH" → "imported FILES GROUPS SKIPPED", "library-export PATH"
// → "exported FILES GROUPS", anything that fails → "error TEXT". The backup file is read and
// written beside the interface thread.
QCoro::Task<QString> handleCommand(HomeNotifier *home, QString command);

// The same without a running program: straight on the preferences store of the data dir.
struct Merged {
    int files = 0;
    int groups = 0;
};
Merged importIntoStore(PreferencesStore &prefs, const QString &documentsDir, const Contents &backup);
QByteArray exportFromStore(const PreferencesStore &prefs, const QString &documentsDir);

} // namespace LibraryBackup
