#pragma once

#include "app/services/CoreServices.h"
#include "core/library/LibraryDatabase.h"
#include "core/library/LibraryThread.h"
#include "core/library/OfflineCopyRows.h"
#include "core/models/MediaFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <optional>

// Offline copies as a finished download leaves them, for tests of the screens that show or play
// them, and the rows that record them, read straight from the library's store.
namespace OfflineCopies {

// Writes a row as it stands, after every change asked of the library's store so far.
inline void record(CoreServices *container, const OfflineCopyRows::Row &row)
{
    container->library()->post([row](LibraryDatabase &db) {
        db.write([&] {
            OfflineCopyRows::forget(db, row.id);
            if (row.path)
                OfflineCopyRows::putPath(db, row.id, *row.path);
            if (row.record)
                OfflineCopyRows::putRecord(db, row.id, *row.record);
        });
    });
    container->library()->waitForIdle();
}

// The row of `id` once every change asked of the library's store so far is written.
inline std::optional<OfflineCopyRows::Row> row(CoreServices *container, const QString &id)
{
    container->library()->waitForIdle();
    LibraryDatabase db(container->library()->filePath());
    return OfflineCopyRows::find(db, id);
}

inline QList<OfflineCopyRows::Row> rows(CoreServices *container)
{
    container->library()->waitForIdle();
    LibraryDatabase db(container->library()->filePath());
    return OfflineCopyRows::all(db);
}

// Writes `content` as the copy of `file` in the container's download folder and records it.
// Answers the copy's path.
inline QString plant(CoreServices *container, const MediaFile &file, const QByteArray &content)
{
    const QString folder = container->downloadDir();
    QDir().mkpath(folder);
    const QString suffix = QFileInfo(file.name).suffix();
    QFile copy(folder + QLatin1Char('/') + file.id + QLatin1Char('.') + (suffix.isEmpty() ? QStringLiteral("mp4") : suffix));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(content) != content.size())
        return {};
    copy.close();
    record(container, {file.id, copy.fileName(), file.toJsonString()});
    return copy.fileName();
}

// Whether anything of the copy of `id` is still recorded.
inline bool hasKeys(CoreServices *container, const QString &id)
{
    return row(container, id).has_value();
}

} // namespace OfflineCopies
