/*
 * Turns Fshare folder listings into the resolver's files and groups. Both entry points fetch one
 * listing through listFolder and sort it with levelOf; resolving a link then presents sub-folders
 * as groups, while listing a group goes into them and gathers their files. Link codes lead from
 * one listing to the next.
 */
#include "core/services/FshareFolders.h"

#include "core/net/ApiClient.h"
#include "core/net/ApiExceptions.h"
#include "core/services/FolderExpansion.h"
#include "core/services/SourceRecords.h"

#include <QDateTime>
#include <QJsonObject>
#include <vector>

namespace {

// The kept entries of one folder listing.
struct FshareLevel {
    struct SubFolder {
        QString name;
        QString linkCode;
    };
    QList<MediaFile> files;
    QList<SubFolder> folders;
    // Taken once per listing, so all entries of one level share the same time.
    QDateTime addedAt = QDateTime::currentDateTime();
};

// `type` 0, as a number or as text, marks a folder; anything else is a file.
bool isFolder(const QJsonObject &item)
{
    const QJsonValue type = item.value(QLatin1String("type"));
    return (type.isDouble() && type.toDouble() == 0) || (type.isString() && type.toString() == QLatin1String("0"));
}

FshareLevel levelOf(const QJsonArray &items)
{
    FshareLevel level;
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        const QString name = SourceRecords::textOf(item, QLatin1String("name"));
        const QString linkCode = SourceRecords::textOf(item, QLatin1String("linkcode"));
        if (!SourceRecords::keeps(name, linkCode))
            continue;
        // Folders are split off first; a file for which videoFile answers nothing is left out of
        // the level.
        if (isFolder(item))
            level.folders.append({name, linkCode});
        else if (auto file = SourceRecords::videoFile(name, QStringLiteral("fshare:file:") + linkCode,
                                                      SourceRecords::sizeOf(item), level.addedAt))
            level.files.append(std::move(*file));
    }
    return level;
}

// Not a coroutine: the client is checked at the call itself, and the exception surfaces in the
// calling coroutine.
QCoro::Task<QJsonArray> listFolder(const QPointer<ApiClient> &api, const QString &linkCode)
{
    if (!api)
        throw ApiException(std::nullopt, QStringLiteral("The client was closed"));
    return api->listFshareFiles(linkCode);
}

} // namespace

FshareFolders::FshareFolders(ApiClient *api)
    : m_api(api)
{
}

QCoro::Task<ResolverResult> FshareFolders::_resolveFshareFolder(QString linkCode)
{
    const FshareLevel level = levelOf(co_await listFolder(m_api, linkCode));
    ResolverResult result;
    result.files = level.files;
    // Sub-folders are not listed here; each group's path keeps the link code by which it can be
    // listed later.
    for (const FshareLevel::SubFolder &folder : level.folders)
        result.groups.append(SourceRecords::folderGroup(folder.name, QStringLiteral("fshare:folder:") + folder.linkCode,
                                                        QString(), level.addedAt));
    co_return result;
}

QCoro::Task<QList<MediaFile>> FshareFolders::_fetchFshareRec(QString linkCode, int depth)
{
    // Counting starts at 1 for the group's folder, so its sub-folders are 2 and a call with 3
    // answers an empty list without a request.
    if (depth > FolderExpansion::kDeepest)
        co_return {};
    FshareLevel level = levelOf(co_await listFolder(m_api, linkCode));
    // Only depth 1 passes this test; at depth 2 the folders found are ignored.
    if (depth < FolderExpansion::kDeepest && !level.folders.isEmpty()) {
        std::vector<QCoro::Task<QList<MediaFile>>> listings;
        for (const FshareLevel::SubFolder &folder : level.folders)
            listings.push_back(_fetchFshareRec(folder.linkCode, depth + 1));
        // Appending after the level's own files puts those first, then each sub-folder's files in
        // listing order.
        level.files.append(co_await FolderExpansion::joinInOrder(std::move(listings)));
    }
    co_return level.files;
}
