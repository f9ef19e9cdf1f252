// Feeds arbitrary bytes, as the preferences file of a data dir that an earlier version wrote, to the
// preferences store and the move of its library into the library's store. An unreadable file is
// set aside byte for byte and never overwritten; from a readable one, every element of the film and
// group lists reaches the store as its text, in order, the readable ones read back as the same
// records, every record of an offline copy reaches its row as it came, and every other key stays in
// the preferences with its value.
#include "FuzzCheck.h"
#include "core/library/LegacyLibraryMove.h"
#include "core/library/LibraryRows.h"
#include "core/library/LibraryStorage.h"
#include "core/library/OfflineCopyRows.h"
#include "core/library/StoredLibrary.h"
#include "core/library/StoredListTexts.h"
#include "core/storage/PreferencesStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>

namespace {

QString folder()
{
    // In memory where the system offers it: the stores sync their writes to the disk.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/prefs-fuzz-XXXXXX")
                                                                       : QDir::tempPath() + QStringLiteral("/prefs-fuzz-XXXXXX"));
    return dir.path();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything a key holds, as each typed read sees it.
QString describe(const PreferencesStore &store, const QString &key)
{
    QString d;
    if (const auto s = store.getString(key))
        d += QStringLiteral("s:") + *s;
    if (const auto l = store.getStringList(key))
        d += QStringLiteral("l:") + l->join(QChar(0));
    if (const auto i = store.getInt(key))
        d += QStringLiteral("i:") + QString::number(*i);
    if (const auto r = store.getDouble(key))
        d += QStringLiteral("d:") + QString::number(*r, 'g', 17);
    if (const auto b = store.getBool(key))
        d += QStringLiteral("b:") + QString::number(*b);
    return d;
}

QStringList storedTexts(LibraryDatabase &db, const QString &table)
{
    QSqlQuery query = db.prepare(QStringLiteral("SELECT json FROM %1 ORDER BY seq").arg(table));
    db.run(query);
    QStringList texts;
    while (query.next())
        texts.append(query.value(0).toString());
    return texts;
}

template <typename Record>
QStringList readableForms(const QStringList &texts)
{
    QStringList forms;
    for (const QString &text : texts) {
        if (auto record = Record::fromJsonString(text))
            forms.append(record->toJsonString());
    }
    return forms;
}

template <typename Record>
QStringList formsOf(const QList<Record> &records)
{
    QStringList forms;
    for (const Record &r : records)
        forms.append(r.toJsonString());
    return forms;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv); // the store schedules its writes on the event loop
    QLoggingCategory::setFilterRules(QStringLiteral("ciravo.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = folder() + QStringLiteral("/preferences.json");
    const QString setAside = path + QStringLiteral(".corrupt.1");
    const QString storePath = folder() + QStringLiteral("/library.sqlite");
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(storePath + suffix);
    {
        QFile file(path);
        fuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                  "the fixture file is written");
    }

    QStringList keys;
    QStringList before;
    QStringList fileTexts, groupTexts;
    QHash<QString, QString> offlinePaths, offlineRecords;
    {
        PreferencesStore store(path);
        if (QFile::exists(setAside)) {
            fuzzCheck(!QFile::exists(path), "an unreadable file is moved, not copied");
            fuzzCheck(readAll(setAside) == bytes, "an unreadable file is set aside byte for byte");
            fuzzCheck(store.keys().isEmpty(), "an unreadable file starts an empty store");
            QFile::remove(setAside);
            return 0;
        }
        // A key the toolkit lists but cannot find is out of every reader's reach: its JSON reader
        // drops a leading byte order mark from the name it answers, not from the one it keeps.
        for (const QString &key : store.keys()) {
            if (!store.contains(key))
                continue;
            if (key.startsWith(QStringLiteral("offline_meta_")))
                offlineRecords.insert(key.mid(13), StoredListTexts::textOf(store.value(key)));
            else if (key.startsWith(QStringLiteral("offline_")) && store.value(key).isString())
                offlinePaths.insert(key.mid(8), store.value(key).toString());
            if (LegacyLibraryMove::isMovedKey(key))
                continue;
            keys.append(key);
            before.append(describe(store, key));
        }
        fileTexts = StoredListTexts::elementTexts(store.value(LibraryStorage::kSavedMovieFiles));
        groupTexts = StoredListTexts::elementTexts(store.value(LibraryStorage::kSavedTvGroups));
        const auto db = StoredLibrary::open(storePath, &store);
        fuzzCheck(storedTexts(*db, QStringLiteral("library_files")) == fileTexts, "every film text is kept in order");
        fuzzCheck(storedTexts(*db, QStringLiteral("library_groups")) == groupTexts, "every group text is kept in order");
        const LibraryRows::Lists lists = db->read([&] { return LibraryRows::readLists(*db); });
        // Equal ids keep the first record readable; later ones stay as texts.
        QStringList firstOfEachFile, firstOfEachGroup;
        QSet<QString> seen;
        for (const QString &text : fileTexts) {
            if (auto f = MediaFile::fromJsonString(text); f && !seen.contains(f->id)) {
                seen.insert(f->id);
                firstOfEachFile.append(text);
            }
        }
        seen.clear();
        for (const QString &text : groupTexts) {
            if (auto g = MediaGroup::fromJsonString(text); g && !seen.contains(g->id)) {
                seen.insert(g->id);
                firstOfEachGroup.append(text);
            }
        }
        fuzzCheck(formsOf(lists.files) == readableForms<MediaFile>(firstOfEachFile), "the films read back the same");
        fuzzCheck(formsOf(lists.groups) == readableForms<MediaGroup>(firstOfEachGroup), "the groups read back the same");
        const QList<OfflineCopyRows::Row> copies = db->read([&] { return OfflineCopyRows::all(*db); });
        for (const OfflineCopyRows::Row &copy : copies) {
            fuzzCheck(copy.path == (offlinePaths.contains(copy.id) ? std::optional(offlinePaths.value(copy.id)) : std::nullopt),
                      "an offline copy's path is kept as it came");
            fuzzCheck(copy.record == (offlineRecords.contains(copy.id) ? std::optional(offlineRecords.value(copy.id)) : std::nullopt),
                      "an offline copy's record is kept as it came");
        }
        QSet<QString> recorded(offlinePaths.keyBegin(), offlinePaths.keyEnd());
        recorded.unite(QSet<QString>(offlineRecords.keyBegin(), offlineRecords.keyEnd()));
        fuzzCheck(copies.size() == recorded.size(), "every offline copy has one row");
        store.flush();
        QCoreApplication::processEvents();
    }

    const PreferencesStore again(path);
    for (const QString &key : again.keys())
        fuzzCheck(!LegacyLibraryMove::isMovedKey(key), "the library's keys leave the preferences");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        fuzzCheck(again.contains(keys[i]), "a write keeps every other key");
        fuzzCheck(describe(again, keys[i]) == before[i], "a write keeps every other value");
    }
    return 0;
}
