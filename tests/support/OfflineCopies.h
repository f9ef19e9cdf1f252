#pragma once

#include "app/services/CoreServices.h"
#include "core/models/MediaFile.h"
#include "core/services/FileDownloadService.h"
#include "core/storage/PreferencesStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Offline copies as a finished download leaves them, for tests of the screens that show or play them.
namespace OfflineCopies {

// Writes `content` as the copy of `file` in the container's download folder and records both keys.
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
    container->preferences()->setString(FileDownloadService::_offlineKey(file.id), copy.fileName());
    container->preferences()->setString(FileDownloadService::_offlineMetaKey(file.id), file.toJsonString());
    return copy.fileName();
}

// Whether either key of the copy of `id` is still recorded.
inline bool hasKeys(CoreServices *container, const QString &id)
{
    return container->preferences()->contains(FileDownloadService::_offlineKey(id))
        || container->preferences()->contains(FileDownloadService::_offlineMetaKey(id));
}

} // namespace OfflineCopies
