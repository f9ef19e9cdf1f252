#pragma once

#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Library records for the tests and benchmarks of the library store and its sync.
namespace LibraryFixtures {

inline QDateTime day(int n)
{
    return QDateTime(QDate(2024, 1, 1).addDays(n), QTime(12, 0));
}

// A film at `path` (by default a back-end server path named after the file).
inline MediaFile film(const QString &name, int addedDay = 0, const QString &path = {})
{
    MediaFile f;
    f.path = path.isEmpty() ? QStringLiteral("/Movies/") + name : path;
    f.id = MediaGroup::idFromPath(f.path);
    f.name = name;
    f.size = 700 * 1024 * 1024;
    f.format = FileFormat::mkv;
    f.addedAt = day(addedDay);
    f.serverKey = QStringLiteral("s1");
    return f;
}

// A series (or, with isMovie, a film group) of `episodes` preloaded episodes.
inline MediaGroup series(const QString &name, int episodes = 3, int addedDay = 0, bool isMovie = false)
{
    MediaGroup g;
    g.folderPath = QStringLiteral("/Series/") + name;
    g.id = MediaGroup::idFromPath(g.folderPath);
    g.name = name;
    g.serverKey = QStringLiteral("s1");
    g.isMovie = isMovie;
    g.addedAt = day(addedDay);
    g.coverPath = QStringLiteral("https://img.example/") + QString::number(qHash(name)) + QStringLiteral(".jpg");
    g.genre = {QStringLiteral("Drama")};
    g.rating = 8.0;
    g.year = 2020;
    QList<MediaFile> files;
    for (int e = 1; e <= episodes; ++e) {
        const QString fileName = QStringLiteral("%1.S01E%2.1080p.mkv").arg(QString(name).replace(QLatin1Char(' '), QLatin1Char('.'))).arg(e, 2, 10, QLatin1Char('0'));
        files.append(film(fileName, addedDay, g.folderPath + QLatin1Char('/') + fileName));
    }
    if (episodes > 0) {
        g.preloadedEpisodes = files;
        g.episodeCount = episodes;
    }
    return g;
}

// A large library: `films` films and `seriesCount` series of `episodes` episodes each.
struct Library {
    QList<MediaFile> files;
    QList<MediaGroup> groups;
};
inline Library large(int films, int seriesCount, int episodes)
{
    Library library;
    library.files.reserve(films);
    for (int i = 0; i < films; ++i)
        library.files.append(film(QStringLiteral("Film %1 (%2).mkv").arg(i).arg(1950 + i % 70), i % 900));
    library.groups.reserve(seriesCount);
    for (int i = 0; i < seriesCount; ++i)
        library.groups.append(series(QStringLiteral("Series %1").arg(i), episodes, i % 900, i % 10 == 0));
    return library;
}

// The ids of records, in order.
template <typename Record>
QStringList idsOf(const QList<Record> &records)
{
    QStringList ids;
    for (const Record &r : records)
        ids.append(r.id);
    return ids;
}

} // namespace LibraryFixtures
