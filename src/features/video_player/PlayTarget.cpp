#include "features/video_player/PlayTarget.h"

#include "app/Router.h"
#include "core/models/MediaGroup.h"
#include "core/utils/VideoFormat.h"
#include "features/video_player/VideoPlayerRegistry.h"

#include <QDateTime>
#include <QFileInfo>
#include <QQmlEngine>
#include <QUrl>

namespace PlayTarget {

MediaFile mediaFileFor(const QString &target)
{
    const QUrl url(target);
    const bool isAddress = !url.scheme().isEmpty() && url.scheme().size() > 1 && !url.isLocalFile();
    MediaFile file;
    if (isAddress) {
        file.path = target;
        file.name = url.fileName().isEmpty() ? url.host() : url.fileName();
    } else {
        const QFileInfo info(url.isLocalFile() ? url.toLocalFile() : target);
        file.path = info.absoluteFilePath();
        file.name = info.fileName();
        file.size = info.size();
    }
    file.id = MediaGroup::idFromPath(file.path);
    file.format = VideoFormatParsing::toVideoFormat(file.name).value_or(FileFormat::mp4);
    file.category = FileCategory::movie;
    file.addedAt = QDateTime::currentDateTime();
    return file;
}

bool open(QQmlEngine &engine, const QString &target)
{
    const MediaFile file = VideoPlayerRegistry::instance()->registerFile(mediaFileFor(target));
    const int routerType = qmlTypeId("Ciravo", 1, 0, "Router");
    auto *router = routerType >= 0 ? engine.singletonInstance<Router *>(routerType) : nullptr;
    if (!router)
        return false;
    router->push(QStringLiteral("/video-player/") + QString::fromLatin1(QUrl::toPercentEncoding(file.id)));
    return true;
}

} // namespace PlayTarget
