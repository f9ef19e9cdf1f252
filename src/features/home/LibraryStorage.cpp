/*
 * Turns the library's stored JSON texts into records and back. Reading goes through parseList(),
 * where the store's reader feeds a sink one text at a time and the sink collects the records.
 * readTexts() only takes the readers, so that parseRebasedLists() can do the parsing and the
 * moving of local paths later and on another thread. Writing goes the other way through textsOf(),
 * one text per record.
 */
#include "features/home/LibraryStorage.h"

#include "core/storage/PreferencesStore.h"
#include "core/utils/ThreadHeap.h"
#include "features/home/LocalPathRebase.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLibraryStorage, "ciravo.home.storage")

namespace LibraryStorage {

namespace {

template <typename Record>
ReadResult<Record> readRecord(const QByteArray &utf8Text)
{
    // A record type that can parse UTF-8 itself is spared the conversion to a UTF-16 string; the
    // branch is chosen at compile time by whether fromJsonUtf8 exists.
    if constexpr (requires { Record::fromJsonUtf8(utf8Text); })
        return Record::fromJsonUtf8(utf8Text);
    else
        return Record::fromJsonString(QString::fromUtf8(utf8Text));
}

// The records of a stored list, read one text at a time; none when the list cannot be read. Each
// record that cannot be read is dropped.
template <typename Record>
QList<Record> parseList(const PreferencesStore::Utf8ListReader &read, const QString &key, ThreadHeapReservation *keepHeap = nullptr)
{
    struct Parse : PreferencesFile::Utf8ListSink {
        const QString &key;
        QList<Record> records;
        ThreadHeapReservation heap;
        int dropped = 0;
        explicit Parse(const QString &listKey) : key(listKey) {}
        void expect(qsizetype count, qsizetype bytes) override
        {
            // The records take about four times the room of their stored texts (UTF-16 text, and
            // a block of their own for each string), the list's own room included.
            heap = prepareThreadHeapFor(4 * bytes);
            records.reserve(count);
        }
        void take(const QByteArray &text) override
        {
            // The first bad entry is logged with its reason and later ones are only counted, so a
            // badly damaged list does not flood the log: five bad entries give one reason and then
            // one line with the total 5.
            if (auto record = readRecord<Record>(text))
                records.append(std::move(record).value());
            else if (++dropped == 1)
                qCWarning(lcLibraryStorage).noquote() << "[HomeScreen] dropped an unreadable entry of" << key << "-"
                                                      << record.error();
        }
    } parse(key);
    const bool whole = read(parse);
    // Handed on before `parse` goes out of scope and its reservation with it; this also happens
    // when the read failed.
    if (keepHeap)
        keepHeap->merge(std::move(parse.heap));
    // A read that broke off midway counts as no list at all: the records taken so far are thrown
    // away, so a caller never mistakes a part for the whole.
    if (!whole)
        return {};
    if (parse.dropped > 1)
        qCWarning(lcLibraryStorage).noquote() << "[HomeScreen] dropped" << parse.dropped << "unreadable entries of" << key;
    return std::move(parse.records);
}

template <typename Record>
QList<Record> readList(const PreferencesStore &prefs, const QString &key)
{
    return parseList<Record>(prefs.utf8StringListReader(key), key);
}

template <typename Record>
QStringList textsOf(const QList<Record> &records)
{
    QStringList texts;
    texts.reserve(records.size());
    for (const Record &r : records)
        texts.append(r.toJsonString());
    return texts;
}

} // namespace

QList<MediaFile> readFiles(const PreferencesStore &prefs)
{
    return readList<MediaFile>(prefs, kSavedMovieFiles);
}

StoredTexts readTexts(const PreferencesStore &prefs)
{
    return {prefs.utf8StringListReader(kSavedMovieFiles), prefs.utf8StringListReader(kSavedTvGroups)};
}

Lists readRebasedLists(const PreferencesStore &prefs, const QString &documentsDir)
{
    return parseRebasedLists(readTexts(prefs), documentsDir);
}

Lists parseRebasedLists(const StoredTexts &texts, const QString &documentsDir, ThreadHeapReservation *heap)
{
    // The pools stay readied through the re-basing, whose new paths are carved from them too.
    ThreadHeapReservation kept;
    Lists lists{parseList<MediaFile>(texts.files, kSavedMovieFiles, &kept),
                parseList<MediaGroup>(texts.groups, kSavedTvGroups, &kept)};
    // A record is replaced only when the re-basing returns a new one; the others stay as parsed.
    for (MediaFile &f : lists.files) {
        if (auto moved = LocalPathRebase::movedFile(f, documentsDir))
            f = std::move(*moved);
    }
    for (MediaGroup &g : lists.groups) {
        if (auto moved = LocalPathRebase::movedGroup(g, documentsDir))
            g = std::move(*moved);
    }
    // Without `heap` the reservation ends when this function returns.
    if (heap)
        heap->merge(std::move(kept));
    return lists;
}

QList<MediaGroup> readGroups(const PreferencesStore &prefs)
{
    return readList<MediaGroup>(prefs, kSavedTvGroups);
}

QList<RecentEntry> readRecentEntries(const PreferencesStore &prefs)
{
    return readList<RecentEntry>(prefs, kRecentEntries);
}

QStringList fileTexts(const QList<MediaFile> &files)
{
    return textsOf(files);
}

QStringList groupTexts(const QList<MediaGroup> &groups)
{
    return textsOf(groups);
}

void writeLists(PreferencesStore &prefs, const QList<MediaFile> &files, const QList<MediaGroup> &groups)
{
    prefs.setStringList(kSavedMovieFiles, fileTexts(files));
    prefs.setStringList(kSavedTvGroups, groupTexts(groups));
}

bool isLibraryKey(const QString &key)
{
    // Positions and reading progress have keys that continue a prefix, so they are matched by
    // their start: "video_pos_a" belongs to the library, whatever follows the prefix.
    return key == kSavedMovieFiles || key == kSavedTvGroups || key == kLastOpenedFile || key == kLastOpenedProgress
        || key == kRecentEntries || key.startsWith(kVideoPositionPrefix) || key.startsWith(kReadingProgressPrefix);
}

} // namespace LibraryStorage
