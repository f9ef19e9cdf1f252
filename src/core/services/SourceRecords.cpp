/*
 * Holds the rules that host listers share for turning a JSON entry into a library record. A lister
 * reads the name with textOf, filters it with keepsName or keeps, and passes it with a path and
 * size to videoFile or folderGroup. The functions keep no state, and bad fields lead to empty
 * text, a zero size or no record instead of an exception.
 */
#include "core/services/SourceRecords.h"

#include "core/models/JsonFieldReader.h"
#include "core/utils/VideoFormat.h"

#include <QDateTime>
#include <algorithm>

namespace SourceRecords {

bool keepsName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.'));
}

bool keeps(const QString &name, const QString &id)
{
    return keepsName(name) && !id.isEmpty();
}

QString textOf(const QJsonObject &item, QLatin1String key)
{
    const QJsonValue value = item.value(key);
    if (value.isString() || value.isDouble())
        return JsonValues::textForm(value);
    return {};
}

qint64 sizeOf(const QJsonObject &item)
{
    const QJsonValue size = item.value(QLatin1String("size"));
    if (const std::optional<qint64> integer = JsonValues::asInteger(size))
        return *integer;
    // Some hosts, Google Drive among them, send the size as text. "1048576" gives 1048576, while
    // "1 MB" does not parse and gives 0.
    if (size.isString()) {
        bool ok = false;
        const qint64 parsed = size.toString().toLongLong(&ok);
        if (ok)
            return parsed;
    }
    return 0;
}

std::optional<MediaFile> videoFile(const QString &name, const QString &path, qint64 size, const QDateTime &addedAt,
                                   std::optional<QString> serverKey)
{
    const std::optional<FileFormat> format = VideoFormatParsing::toVideoFormat(name);
    if (!format)
        return std::nullopt;
    MediaFile file;
    // The id depends on the path alone, so listing the same path again gives the same id.
    file.id = MediaGroup::idFromPath(path);
    file.name = name;
    file.path = path;
    file.size = size;
    file.format = *format;
    file.category = FileCategory::movie;
    file.addedAt = addedAt;
    file.serverKey = std::move(serverKey);
    return file;
}

MediaGroup folderGroup(const QString &name, const QString &folderPath, const QString &serverKey,
                       const QDateTime &addedAt, std::optional<int> episodeCount)
{
    MediaGroup group;
    group.id = MediaGroup::idFromPath(folderPath);
    group.name = name;
    group.folderPath = folderPath;
    group.serverKey = serverKey;
    group.isMovie = false;
    group.addedAt = addedAt;
    group.episodeCount = episodeCount;
    return group;
}

namespace {
template<typename Record>
void sortRecordsByName(QList<Record> &records)
{
    // Lower-case once per record rather than once per comparison.
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        keys.append({records[i].name.toLower(), i});
    // Only the names are compared, so stability keeps equal ones in listed order: "b", "A", "a"
    // become "A", "a", "b". Digits compare as characters, which puts "ep10" before "ep2".
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        return QStringView(a.first).compare(QStringView(b.first), Qt::CaseSensitive) < 0;
    });
    QList<Record> sorted;
    sorted.reserve(records.size());
    // Each index occurs once in the keys, so no record is moved from twice.
    for (const auto &key : keys)
        sorted.append(std::move(records[key.second]));
    records = std::move(sorted);
}
} // namespace

void sortByName(QList<MediaFile> &files)
{
    sortRecordsByName(files);
}

void sortByName(QList<MediaGroup> &groups)
{
    sortRecordsByName(groups);
}

} // namespace SourceRecords
