/*
 * Adapts the resolver's PikPak folder listing to the explorer's pages, passing the page token in
 * and the next one out.
 */
#include "features/drive_explorer/PikPakDriveSource.h"

#include "core/services/PikPakFolders.h"
#include "core/services/ResolverService.h"

#include <stdexcept>

namespace {
const QString kPrefix = QStringLiteral("pikpak:folder:");
}

PikPakDriveSource::PikPakDriveSource(ResolverService *resolver)
    : m_resolver(resolver)
{
}

QString PikPakDriveSource::rootKey() const
{
    return QString(); // the drive's root has no id
}

QString PikPakDriveSource::rootName() const
{
    return QStringLiteral("PikPak");
}

QString PikPakDriveSource::folderKeyOf(const MediaGroup &folder) const
{
    // "pikpak:folder:abc" gives the key "abc"; a path without the prefix is used unchanged.
    return folder.folderPath.startsWith(kPrefix) ? folder.folderPath.mid(kPrefix.size()) : folder.folderPath;
}

QCoro::Task<DriveFolderPage> PikPakDriveSource::list(QString key, std::optional<QString> pageToken)
{
    // Thrown inside a coroutine, so the caller meets it when awaiting the task, like a failed
    // request.
    if (!m_resolver)
        throw std::runtime_error("the resolver is gone");
    PikPakFolderPage page = co_await m_resolver->listPikPakDriveFolder(key, pageToken);
    co_return DriveFolderPage{.folders = std::move(page.groups), .files = std::move(page.files),
                              .nextPageToken = std::move(page.nextPageToken)};
}
