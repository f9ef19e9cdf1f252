/*
 * Turns command-line targets into file records and a playlist. mediaFileFor tells web addresses
 * from local files, and registerPlaylist registers each record and starts the list at the first.
 * absoluteTarget stands apart and only rewrites plain local paths.
 */
#include "features/video_player/PlayTarget.h"

#include "core/models/MediaGroup.h"
#include "core/utils/LocalFileUrls.h"
#include "core/utils/VideoFormat.h"
#include "features/video_player/VideoPlayerRegistry.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

namespace PlayTarget {

namespace {
// A one-letter scheme is a drive letter, not an address.
bool isAddress(const QUrl &url)
{
    return url.scheme().size() > 1 && !url.isLocalFile();
}
} // namespace

QString absoluteTarget(const QString &target)
{
    const QUrl url(target);
    if (isAddress(url) || url.isLocalFile())
        return target;
    return QFileInfo(target).absoluteFilePath();
}

MediaFile mediaFileFor(const QString &target)
{
    const QUrl url(target);
    MediaFile file;
    if (isAddress(url)) {
        file.path = target;
        file.name = url.fileName().isEmpty() ? url.host() : url.fileName();
    } else {
        const QFileInfo info(LocalFileUrls::localPathOf(target));
        file.path = info.absoluteFilePath();
        file.name = info.fileName();
        file.size = info.size();
    }
    file.id = MediaGroup::idFromPath(file.path);
    // A name whose format isn't recognised, such as a bare host, counts as mp4.
    file.format = VideoFormatParsing::toVideoFormat(file.name).value_or(FileFormat::mp4);
    file.category = FileCategory::movie;
    file.addedAt = QDateTime::currentDateTime();
    return file;
}

QString registerPlaylist(VideoPlayerRegistry &registry, const QStringList &targets)
{
    QList<MediaFile> files;
    for (const QString &target : targets)
        files.append(registry.registerFile(mediaFileFor(target)));
    // Without targets the registry's playlist is left alone, and constFirst below is never called
    // on an empty list.
    if (files.isEmpty())
        return {};
    registry.registerPlaylist(files, 0);
    return files.constFirst().id;
}

} // namespace PlayTarget
