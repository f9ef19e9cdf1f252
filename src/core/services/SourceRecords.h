#pragma once

#include "core/models/MediaGroup.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Library records built from the entries of host folder listings, shared by every lister.
namespace SourceRecords {

// Whether a listed entry is kept: its name is not empty and does not begin with ".".
bool keepsName(const QString &name);
// The same for hosts that identify entries by id: the id must not be empty either.
bool keeps(const QString &name, const QString &id);

// An entry's text field (such as its name or id): text as given, a number as its decimal text,
// anything else (missing, null, an object) empty.
QString textOf(const QJsonObject &item, QLatin1String key);
// An entry's `size`: an integer, or text holding an integer; 0 otherwise.
qint64 sizeOf(const QJsonObject &item);

// The records of one listing share the time they were built (`addedAt`): reading the clock for
// each of a thousand entries would double the cost of a listing.

// A video file with category movie and the format of its name; none when the name is not a video.
// The id is the digest of the path.
std::optional<MediaFile> videoFile(const QString &name, const QString &path, qint64 size, const QDateTime &addedAt,
                                   std::optional<QString> serverKey = std::nullopt);
// A sub-folder group (not a film, no genres or cast), listed later on demand.
MediaGroup folderGroup(const QString &name, const QString &folderPath, const QString &serverKey,
                       const QDateTime &addedAt, std::optional<int> episodeCount = std::nullopt);

// Ascending by the lower-cased name, compared code unit by code unit; equal names keep their order.
void sortByName(QList<MediaFile> &files);
void sortByName(QList<MediaGroup> &groups);

} // namespace SourceRecords
