#pragma once

#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"

#include <QByteArray>
#include <QList>
#include <QCoroTask>
#include <QString>
#include <optional>

class HomeNotifier;
class PreferencesStore;

// A backup of the library: one JSON object {"files": [...], "groups": [...]} whose elements are the
// records' JSON forms. Reading keeps every readable record and counts the others.
namespace LibraryBackup {

struct Contents {
    QList<MediaFile> files;
    QList<MediaGroup> groups;
    int skipped = 0; // records that could not be read
};

QByteArray toJson(const QList<MediaFile> &files, const QList<MediaGroup> &groups);
// None (and *error) when the text is not a JSON object or "files" or "groups" is there but not a list.
std::optional<Contents> parse(const QByteArray &json, QString *error);
std::optional<Contents> readFile(const QString &path, QString *error);
bool writeFile(const QString &path, const QByteArray &json, QString *error);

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
