/*
 * Walks a drive folder by folder: the last breadcrumb entry names the folder shown, and each move
 * edits the breadcrumb and then goes through load(), which empties the rows and starts a coroutine
 * to fill them. A generation number ties an answer to the load that asked for it, so a late one is
 * dropped. The ticked records are kept here and the rows receive only their ids, so ticks survive
 * a change of folder until confirm() hands them to the library.
 */
#include "features/drive_explorer/DriveExplorerModel.h"

#include "core/net/ApiExceptions.h"
#include "features/home/HomeNotifier.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcExplorer, "ciravo.explorer")

namespace {

// The sentence a failed listing shows: the host's (or the "not found" text); empty where the failure
// carries no sentence for the user (the HTTP client's own wording, a program error), for which the
// screen shows the connection error of the interface language.
QString sentenceOf(std::exception_ptr failure)
{
    // An exception_ptr cannot be inspected directly, so it is thrown again here and sorted by the
    // catch clauses.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.isTransportFailure() ? QString() : error.message();
    } catch (const NotFoundException &error) {
        return error.toString();
    } catch (...) {
        return QString();
    }
}

// The log's text for the same failure; it keeps the technical cause that sentenceOf() withholds
// from the user.
QString causeOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Linear search by id; toggle() reads -1 as "not ticked yet".
template<typename Record>
qsizetype indexOfId(const QList<Record> &records, const QString &id)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace

DriveExplorerModel::DriveExplorerModel(std::unique_ptr<DriveFolderSource> source, HomeNotifier *library,
                                       QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_library(library)
    , m_entries(new DriveEntriesModel(this))
{
    // load() takes the last crumb, so the list must never be empty. Nothing is read until start().
    m_breadcrumb = {{m_source->rootKey(), m_source->rootName()}};
}

DriveExplorerModel::~DriveExplorerModel() = default;

QStringList DriveExplorerModel::breadcrumbNames() const
{
    QStringList names;
    for (const Crumb &crumb : m_breadcrumb)
        names.append(crumb.name);
    return names;
}

QStringList DriveExplorerModel::breadcrumbKeys() const
{
    QStringList keys;
    for (const Crumb &crumb : m_breadcrumb)
        keys.append(crumb.key);
    return keys;
}

QSet<QString> DriveExplorerModel::selectedIds() const
{
    QSet<QString> ids;
    for (const MediaGroup &folder : m_selectedFolders)
        ids.insert(folder.id);
    for (const MediaFile &file : m_selectedFiles)
        ids.insert(file.id);
    return ids;
}

void DriveExplorerModel::start()
{
    m_breadcrumb = {{m_source->rootKey(), m_source->rootName()}};
    // Cleared before load(), which passes the ticked ids on to the rows.
    m_selectedFolders.clear();
    m_selectedFiles.clear();
    load();
}

void DriveExplorerModel::load()
{
    // A new number outdates a running runLoad() and a running runLoadMore() alike. An outdated
    // runLoadMore() returns without touching m_loadingMore, so that flag has to be cleared here.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_loadingMore = false;
    m_failed = false;
    m_error.clear();
    m_nextPageToken.reset();
    m_entries->reset({}, {}, selectedIds());
    Q_EMIT changed();
    runLoad(generation, m_breadcrumb.last().key);
}

// The key is taken by value: the coroutine needs its own copy, since the breadcrumb can change
// while it waits.
QCoro::Task<> DriveExplorerModel::runLoad(quint64 generation, QString key)
{
    QPointer<DriveExplorerModel> self(this);
    std::optional<DriveFolderPage> page;
    std::exception_ptr failure;
    try {
        page = co_await m_source->list(key, std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    // The object may be gone after the wait, so self is tested before any member is read. If load
    // 4 is waiting when the user opens another folder, m_generation becomes 5; answer 4 stops here
    // and leaves m_loading set for load 5.
    if (!self || generation != m_generation)
        co_return;
    if (page) {
        // Passing the ids again restores the ticks made on an earlier visit to this folder.
        m_entries->reset(std::move(page->folders), std::move(page->files), selectedIds());
        m_nextPageToken = page->nextPageToken;
    } else {
        m_failed = true;
        m_error = sentenceOf(failure);
        qCDebug(lcExplorer).noquote() << "[Explorer] listing failed:" << causeOf(failure);
    }
    m_loading = false;
    Q_EMIT changed();
}

void DriveExplorerModel::loadMore()
{
    if (!m_nextPageToken || m_loadingMore || m_loading)
        return;
    // Set before the request starts, so a second call cannot ask for the same token twice.
    m_loadingMore = true;
    Q_EMIT changed();
    // Uses the current generation, not a new one: a further page belongs to the listing shown and
    // is dropped with it.
    runLoadMore(m_generation, m_breadcrumb.last().key, *m_nextPageToken);
}

QCoro::Task<> DriveExplorerModel::runLoadMore(quint64 generation, QString key, QString token)
{
    QPointer<DriveExplorerModel> self(this);
    std::optional<DriveFolderPage> page;
    try {
        page = co_await m_source->list(key, token);
    } catch (const std::exception &error) {
        // The rows shown stay; the button stays for another try.
        qCDebug(lcExplorer).noquote() << "[Explorer] further page failed:" << error.what();
    }
    if (!self || generation != m_generation)
        co_return;
    if (page) {
        m_entries->append(page->folders, page->files, selectedIds());
        // Replaced only after a success; a page without a token ends the paging.
        m_nextPageToken = page->nextPageToken;
    }
    m_loadingMore = false;
    Q_EMIT changed();
}

void DriveExplorerModel::openFolder(int row)
{
    if (!m_entries->isFolder(row))
        return;
    const MediaGroup &folder = m_entries->folderAt(row);
    // folder refers to a row in m_entries, so the crumb must take its key and name before load()
    // empties the rows.
    m_breadcrumb.append({m_source->folderKeyOf(folder), folder.name});
    load();
}

void DriveExplorerModel::openCrumb(int index)
{
    if (index < 0 || index >= m_breadcrumb.size() - 1)
        return; // the current folder is inert
    // With four crumbs and index 1, two remain, and crumb 1 is now the last, the one load() reads.
    m_breadcrumb.resize(index + 1);
    load();
}

bool DriveExplorerModel::back()
{
    if (atRoot())
        return false;
    // The last crumb but one: with three crumbs this is openCrumb(1), which passes the guard there
    // because 1 is below 2.
    openCrumb(int(m_breadcrumb.size()) - 2);
    return true;
}

void DriveExplorerModel::retry()
{
    load();
}

// Keeps the whole record, not just its id, because confirm() needs it after the rows of its folder
// have been replaced. A row outside both lists changes nothing.
void DriveExplorerModel::toggle(int row)
{
    QString id;
    bool selected = false;
    if (m_entries->isFolder(row)) {
        const MediaGroup &folder = m_entries->folderAt(row);
        id = folder.id;
        const qsizetype at = indexOfId(m_selectedFolders, id);
        selected = at < 0;
        if (selected)
            m_selectedFolders.append(folder);
        else
            m_selectedFolders.removeAt(at);
    } else if (m_entries->isFile(row)) {
        const MediaFile &file = m_entries->fileAt(row);
        id = file.id;
        const qsizetype at = indexOfId(m_selectedFiles, id);
        selected = at < 0;
        if (selected)
            m_selectedFiles.append(file);
        else
            m_selectedFiles.removeAt(at);
    } else {
        return;
    }
    m_entries->setSelected(id, selected);
    Q_EMIT changed();
}

void DriveExplorerModel::confirm()
{
    if (selectedCount() == 0)
        return;
    // The explorer asks to close even when the library no longer exists.
    if (m_library) {
        if (!m_selectedFiles.isEmpty())
            m_library->addFiles(m_selectedFiles);
        if (!m_selectedFolders.isEmpty())
            m_library->addGroups(m_selectedFolders);
    }
    ++m_generation; // nothing arriving later touches a closed explorer
    Q_EMIT closeRequested();
}
