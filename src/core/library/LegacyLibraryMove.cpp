#include "core/library/LegacyLibraryMove.h"

#include "core/library/LibraryDatabase.h"
#include "core/library/LibraryRows.h"
#include "core/library/LibraryStorage.h"
#include "core/storage/PreferencesStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLibraryMove, "ciravo.library.move")

namespace LegacyLibraryMove {

namespace {

const QString kMovedMark = QStringLiteral("store.movedFromPreferences");

// The JSON text of any value, as the preferences file held it.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// Each element of a stored list as its text; a value that is no list is one element.
QStringList elementTexts(const QJsonValue &list)
{
    QStringList texts;
    if (!list.isArray()) {
        texts.append(textOf(list));
        return texts;
    }
    const QJsonArray array = list.toArray();
    texts.reserve(array.size());
    for (const QJsonValue &e : array)
        texts.append(textOf(e));
    return texts;
}

// A record that cannot be read, or whose id came earlier in the list (the store holds one record
// per id), is kept as its text without an id.
void moveFiles(LibraryDatabase &db, const QJsonValue &list)
{
    for (const QString &text : elementTexts(list)) {
        auto file = MediaFile::fromJsonString(text);
        if (!file || !LibraryRows::addFileText(db, *file, text))
            LibraryRows::keepUnreadableFile(db, text);
    }
}

void moveGroups(LibraryDatabase &db, const QJsonValue &list)
{
    for (const QString &text : elementTexts(list)) {
        auto group = MediaGroup::fromJsonString(text);
        if (!group || !LibraryRows::addGroupText(db, *group, text))
            LibraryRows::keepUnreadableGroup(db, text);
    }
}

void moveRecentEntries(LibraryDatabase &db, const QJsonValue &list)
{
    QList<RecentEntry> readable;
    for (const QString &text : elementTexts(list)) {
        if (auto entry = RecentEntry::fromJsonString(text))
            readable.append(*entry);
        else
            LibraryRows::keepUnreadableRecentEntry(db, text);
    }
    LibraryRows::writeRecentEntries(db, readable);
}

} // namespace

Snapshot take(const PreferencesStore &prefs)
{
    Snapshot snapshot;
    for (const QString &key : prefs.keys()) {
        if (LibraryStorage::isLibraryKey(key))
            snapshot.values.insert(key, prefs.value(key));
    }
    return snapshot;
}

bool moveInto(LibraryDatabase &db, const Snapshot &snapshot)
{
    using namespace LibraryStorage;
    if (snapshot.isEmpty())
        return false;
    return db.write([&] {
        if (LibraryRows::value(db, kMovedMark))
            return false;
        const QJsonObject &values = snapshot.values;
        for (auto it = values.begin(); it != values.end(); ++it) {
            const QString &key = it.key();
            const QJsonValue value = it.value();
            if (key == kSavedMovieFiles)
                moveFiles(db, value);
            else if (key == kSavedTvGroups)
                moveGroups(db, value);
            else if (key == kRecentEntries)
                moveRecentEntries(db, value);
            else if (key == kLastOpenedFile || key == kLastOpenedProgress)
                LibraryRows::setValue(db, key, textOf(value));
            else if (key.startsWith(kVideoPositionPrefix) && value.isDouble())
                LibraryRows::setPosition(db, key.mid(kVideoPositionPrefix.size()), value.toDouble());
            else if (key.startsWith(kReadingProgressPrefix))
                LibraryRows::setProgressText(db, key.mid(kReadingProgressPrefix.size()), textOf(value));
            else
                qCWarning(lcLibraryMove).noquote() << "[Library] left behind" << key << "- not a number of seconds";
        }
        LibraryRows::setValue(db, kMovedMark, QStringLiteral("1"));
        return true;
    });
}

void forget(PreferencesStore &prefs, const Snapshot &snapshot)
{
    for (auto it = snapshot.values.begin(); it != snapshot.values.end(); ++it)
        prefs.remove(it.key());
}

void run(PreferencesStore &prefs, LibraryDatabase &db)
{
    const Snapshot snapshot = take(prefs);
    if (snapshot.isEmpty())
        return;
    if (moveInto(db, snapshot))
        qCInfo(lcLibraryMove).noquote() << "[Library] moved the library out of the preferences into" << db.filePath();
    forget(prefs, snapshot);
}

} // namespace LegacyLibraryMove
