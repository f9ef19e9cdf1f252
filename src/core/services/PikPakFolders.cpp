/*
 * Turns PikPak drive listings into library records and gathers the video files of a folder tree.
 * listPikPakDriveFolder() converts one page from the session, and _fetchPikPakRec() builds on it,
 * calling itself for each sub-folder until FolderExpansion::kDeepest. Folder ids travel inside
 * group paths behind a prefix that is added on one side and cut off on the other.
 */
#include "core/services/PikPakFolders.h"

#include "core/net/ApiExceptions.h"
#include "core/services/FolderExpansion.h"
#include "core/services/PikPakVipSession.h"
#include "core/services/SourceRecords.h"

#include <QJsonObject>
#include <vector>

namespace {

const QString kFolderKind = QStringLiteral("drive#folder");
const QString kFolderPrefix = QStringLiteral("pikpak:folder:");

} // namespace

PikPakFolders::PikPakFolders(PikPakVipSession *session)
    : m_session(session)
{
}

std::optional<MediaFile> PikPakFolders::_pikpakItemToFile(const QJsonObject &item, const QDateTime &addedAt)
{
    const QString name = SourceRecords::textOf(item, QLatin1String("name"));
    const QString id = SourceRecords::textOf(item, QLatin1String("id"));
    // Folders are refused here as well, so callers can pass any drive item without sorting it
    // first.
    if (!SourceRecords::keeps(name, id) || item.value(QLatin1String("kind")).toString() == kFolderKind)
        return std::nullopt;
    return SourceRecords::videoFile(name, QStringLiteral("pikpak:file:") + id, SourceRecords::sizeOf(item), addedAt);
}

QCoro::Task<PikPakFolderPage> PikPakFolders::listPikPakDriveFolder(QString folderId, std::optional<QString> pageToken)
{
    if (!m_session)
        throw ApiException(std::nullopt, QStringLiteral("The client was closed"));
    const PikPakPage listing = co_await m_session->listPage(folderId, pageToken);
    PikPakFolderPage page;
    page.nextPageToken = listing.nextPageToken;
    // One time for the whole page, so its records do not differ by when each was converted.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QJsonValue &value : listing.items) {
        const QJsonObject item = value.toObject();
        const QString name = SourceRecords::textOf(item, QLatin1String("name"));
        const QString id = SourceRecords::textOf(item, QLatin1String("id"));
        // Skipped before the split, so the filter covers folders as well as files.
        if (!SourceRecords::keeps(name, id))
            continue;
        if (item.value(QLatin1String("kind")).toString() == kFolderKind)
            page.groups.append(SourceRecords::folderGroup(name, kFolderPrefix + id, QString(), now));
        else if (auto file = _pikpakItemToFile(item, now))
            page.files.append(std::move(*file));
    }
    co_return page;
}

QCoro::Task<QList<MediaFile>> PikPakFolders::_fetchPikPakRec(QString folderId, int depth)
{
    if (depth > FolderExpansion::kDeepest)
        co_return {};
    PikPakFolderPage page = co_await listPikPakDriveFolder(folderId);
    // At the deepest level sub-folders are not opened; only the files found there count.
    if (depth < FolderExpansion::kDeepest && !page.groups.isEmpty()) {
        std::vector<QCoro::Task<QList<MediaFile>>> listings;
        // Cuts the prefix to get the bare id back: "pikpak:folder:abc" gives "abc". QCoro tasks
        // start when called, so the sub-folder requests overlap instead of waiting for one
        // another.
        for (const MediaGroup &group : std::as_const(page.groups))
            listings.push_back(_fetchPikPakRec(group.folderPath.mid(kFolderPrefix.size()), depth + 1));
        // The folder's own files come first, followed by those of its sub-folders.
        page.files.append(co_await FolderExpansion::joinInOrder(std::move(listings)));
    }
    co_return page.files;
}
