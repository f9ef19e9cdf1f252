// Feeds arbitrary bytes, as the preferences file of a data dir, to the preferences store and the
// library's lists kept in it. An unreadable file is set aside byte for byte and never overwritten; a
// readable one keeps every value through a write of the library's lists, and the lists read back the
// same.
#include "FuzzCheck.h"
#include "core/storage/PreferencesStore.h"
#include "core/library/LibraryStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdint>

namespace {

const QString kDocuments = QStringLiteral("/home/u/Documents");

QString folder()
{
    // In memory where the system offers it: the store syncs every write to the disk.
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv); // the store schedules its writes on the event loop
    QLoggingCategory::setFilterRules(QStringLiteral("ciravo.*.warning=false")); // a line per unreadable record
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = folder() + QStringLiteral("/preferences.json");
    const QString setAside = path + QStringLiteral(".corrupt.1");
    {
        QFile file(path);
        fuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                  "the fixture file is written");
    }

    QStringList keys;
    QStringList before;
    LibraryStorage::Lists lists;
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
            keys.append(key);
            before.append(describe(store, key));
        }
        lists = LibraryStorage::readRebasedLists(store, kDocuments);
        (void)LibraryStorage::readRecentEntries(store);
        LibraryStorage::writeLists(store, lists.files, lists.groups);
        store.flush();
        QCoreApplication::processEvents(); // the timers of the changes above
    }

    const PreferencesStore again(path);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i] == LibraryStorage::kSavedMovieFiles || keys[i] == LibraryStorage::kSavedTvGroups)
            continue;
        fuzzCheck(again.contains(keys[i]), "a write keeps every key");
        fuzzCheck(describe(again, keys[i]) == before[i], "a write keeps every value");
    }
    const LibraryStorage::Lists reread = LibraryStorage::readRebasedLists(again, kDocuments);
    fuzzCheck(LibraryStorage::fileTexts(reread.files) == LibraryStorage::fileTexts(lists.files), "the films read back the same");
    fuzzCheck(LibraryStorage::groupTexts(reread.groups) == LibraryStorage::groupTexts(lists.groups), "the groups read back the same");
    return 0;
}
