#pragma once

#include "core/library/LibraryBackupFile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class HomeNotifier;

// The library's backups (see LibraryBackupFile.h) as the running program answers the command line
// (without a running program, see StoredLibrary).
namespace LibraryBackup {

// The running program's answers to the command line's library commands (handed over through the
// instance socket): "library-import PATH" → "imported FILES GROUPS SKIPPED", "library-export PATH"
// → "exported FILES GROUPS", anything that fails → "error TEXT". The backup file is read and
// written beside the interface thread.
QCoro::Task<QString> handleCommand(HomeNotifier *home, QString command);

} // namespace LibraryBackup
