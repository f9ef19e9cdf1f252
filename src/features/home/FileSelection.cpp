/*
 * Keeps what the user has chosen from a resolved link and presents it as a flat list of rows. The
 * id sets, load status, loaded episodes and page tokens are the source; buildRows derives the rows
 * from them and refresh brings the model in line, so a change to that state has to be followed by
 * refresh. Folder pages arrive through coroutines that can outlive the object, hence the guarded
 * pointer they test after waiting. Confirming passes the choice to the library, if needed after
 * fetching episodes and asking for a name, and ends in finish.
 */
#include "features/home/FileSelection.h"

#include "core/utils/FilenameParser.h"
#include "core/utils/FormatBytes.h"
#include "features/home/HomeNotifier.h"
#include "features/home/IntakeRules.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>

Q_LOGGING_CATEGORY(lcFileSelection, "ciravo.home.selection")

namespace {
QString formatLabel(FileFormat format)
{
    switch (format) {
    case FileFormat::mp4: return QStringLiteral("MP4");
    case FileFormat::mkv: return QStringLiteral("MKV");
    case FileFormat::avi: return QStringLiteral("AVI");
    case FileFormat::mov: return QStringLiteral("MOV");
    case FileFormat::m3u8: return QStringLiteral("HLS");
    case FileFormat::m4v: return QStringLiteral("M4V");
    case FileFormat::ts: return QStringLiteral("TS");
    }
    return {};
}

// Takes the list by value, so the sort works on a copy and the result keeps its own order, which
// chosenFiles relies on. Names are compared as lower-case text, not as numbers: "Phim 10" comes
// before "Phim 2", because '1' sorts before '2'. Names that differ in case alone stay in result
// order.
template<typename T>
QList<T> byName(QList<T> items, bool sortAz)
{
    if (sortAz) {
        std::stable_sort(items.begin(), items.end(),
                         [](const T &a, const T &b) { return a.name.toLower() < b.name.toLower(); });
    }
    return items;
}
} // namespace

FileSelection::FileSelection(ResolverResult result, QString title, std::optional<QString> sourceCode,
                             std::optional<PostMeta> meta, PageLister lister, HomeNotifier *library, QObject *parent)
    : QAbstractListModel(parent)
    , m_result(std::move(result))
    , m_title(std::move(title))
    , m_sourceCode(std::move(sourceCode))
    , m_meta(std::move(meta))
    , m_lister(std::move(lister))
    , m_library(library)
{
    // Top-level files and folders start out chosen. In code mode the folder ids are stored too,
    // but they are neither counted nor toggled; there the episodes carry the choice.
    for (const MediaFile &f : m_result.files)
        m_selectedFileIds.insert(f.id);
    for (const MediaGroup &g : m_result.groups) {
        if (!m_selectedGroupIds.contains(g.id))
            m_selectedGroupIds.append(g.id);
    }
    // Assigned directly, without insert signals, as no view can be attached yet. It has to come
    // before the loads below, because they call refresh, which compares the new rows against
    // m_rows.
    m_rows = buildRows();
    // A code's folders open at once, their first pages loading side by side.
    if (codeMode()) {
        for (const MediaGroup &g : m_result.groups) {
            m_expandedGroupIds.insert(g.id);
            loadChildren(g.id);
        }
    }
}

// --- derived values ------------------------------------------------------------------------------

int FileSelection::totalSelected() const
{
    int total = int(m_selectedFileIds.size() + m_selectedChildIds.size());
    if (!codeMode())
        total += int(m_selectedGroupIds.size());
    return total;
}

bool FileSelection::allSelected() const
{
    // Compares counts, so it relies on toggleFile and toggleGroup being given ids from the result.
    // Episodes play no part in the answer.
    if (m_selectedFileIds.size() != m_result.files.size())
        return false;
    return codeMode() || m_selectedGroupIds.size() == m_result.groups.size();
}

bool FileSelection::mergeOffered() const
{
    // Ticked folders do not count here: two folders and one file give 1, so merging is not
    // offered, while one file and one episode give 2.
    return !codeMode() && m_selectedFileIds.size() + m_selectedChildIds.size() > 1;
}

// The pointer leads into m_result, which is not changed after construction but dies with the
// object, so callers that wait copy the group first. Null means the result has no such folder.
const MediaGroup *FileSelection::groupById(const QString &id) const
{
    for (const MediaGroup &g : m_result.groups) {
        if (g.id == id)
            return &g;
    }
    return nullptr;
}

// The chosen top-level files (result order), then each folder's chosen loaded episodes.
QList<MediaFile> FileSelection::chosenFiles() const
{
    // Walks the result and not the id sets, because a QSet has no fixed order. A folder that was
    // never loaded has an empty list in m_children and adds nothing.
    QList<MediaFile> files;
    for (const MediaFile &f : m_result.files) {
        if (m_selectedFileIds.contains(f.id))
            files.append(f);
    }
    for (const MediaGroup &g : m_result.groups) {
        for (const MediaFile &e : m_children.value(g.id)) {
            if (m_selectedChildIds.contains(e.id))
                files.append(e);
        }
    }
    return files;
}

// --- changes -------------------------------------------------------------------------------------

void FileSelection::toggleFile(const QString &id)
{
    if (!m_selectedFileIds.remove(id))
        m_selectedFileIds.insert(id);
    refresh();
}

void FileSelection::toggleGroup(const QString &id)
{
    if (codeMode())
        return;
    if (!m_selectedGroupIds.removeOne(id))
        m_selectedGroupIds.append(id);
    refresh();
}

void FileSelection::toggleChild(const QString &id)
{
    if (!m_selectedChildIds.remove(id))
        m_selectedChildIds.insert(id);
    refresh();
}

void FileSelection::toggleExpand(const QString &groupId)
{
    // Closing removes just the open mark. Episodes, ticks and status stay, so reopening needs no
    // new request and the hidden ticks still count.
    if (m_expandedGroupIds.remove(groupId)) {
        refresh();
        return;
    }
    m_expandedGroupIds.insert(groupId);
    // A folder that failed stays failed when reopened, until Retry.
    if (!m_loadStatus.contains(groupId))
        loadChildren(groupId);
    refresh();
}

void FileSelection::loadChildren(const QString &groupId, bool loadMore)
{
    runLoadChildren(groupId, loadMore);
}

// Loads one page and merges it into the folder's list. The parameters are taken by value because a
// reference could dangle once the coroutine is suspended. An unknown folder, a closed sheet or a
// page already on its way ends the call without any signal.
QCoro::Task<> FileSelection::runLoadChildren(QString groupId, bool loadMore)
{
    const MediaGroup *group = groupById(groupId);
    if (!group || m_closed || loadStatus(groupId) == LoadStatus::loading)
        co_return;
    // Retry repeats the page that failed: the first, or the further page whose token is kept.
    const bool retry = loadStatus(groupId) == LoadStatus::error;
    // The status has to be read before it is overwritten with loading below. With no token the
    // lister is asked for the first page; that is also what a retry does when the very first page
    // failed, since no token has been stored by then.
    const std::optional<QString> token = loadMore || retry ? m_nextSkipToken.value(groupId) : std::nullopt;
    m_loadStatus.insert(groupId, LoadStatus::loading);
    refresh();
    QPointer<FileSelection> self(this);
    const MediaGroup asked = *group;
    std::optional<EpisodesPage> page;
    QString failure;
    try {
        page = co_await m_lister(asked, token);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // The guarded pointer is tested first, as m_closed can be read only while the object lives. A
    // page that arrives after closing is dropped.
    if (!self || m_closed)
        co_return;
    if (page) {
        QList<MediaFile> &listed = m_children[groupId];
        if (!token)
            listed.clear(); // the first page starts the list
        QSet<QString> listedIds;
        for (const MediaFile &e : std::as_const(listed))
            listedIds.insert(e.id);
        for (const MediaFile &e : page->episodes) {
            if (listedIds.contains(e.id))
                continue; // an episode is listed once, whatever the pages repeat
            listedIds.insert(e.id);
            listed.append(e);
            m_selectedChildIds.insert(e.id); // new episodes arrive chosen
        }
        // The last page brings no token, and buildRows then leaves out the load-more row. The
        // failure branch does not touch the stored token, which is what lets a retry ask for the
        // same page.
        m_nextSkipToken.insert(groupId, page->nextSkipToken);
        m_loadStatus.insert(groupId, LoadStatus::loaded);
    } else {
        qCWarning(lcFileSelection).noquote() << "[FileSelection] page of" << asked.name << "failed:" << failure;
        m_loadStatus.insert(groupId, LoadStatus::error);
    }
    refresh();
    Q_EMIT folderLoadFinished(groupId);
}

void FileSelection::selectAll()
{
    for (const MediaFile &f : m_result.files)
        m_selectedFileIds.insert(f.id);
    if (!codeMode()) {
        for (const MediaGroup &g : m_result.groups) {
            if (!m_selectedGroupIds.contains(g.id))
                m_selectedGroupIds.append(g.id);
        }
    }
    for (const QList<MediaFile> &episodes : std::as_const(m_children)) {
        for (const MediaFile &e : episodes)
            m_selectedChildIds.insert(e.id);
    }
    refresh();
}

void FileSelection::deselectAll()
{
    m_selectedFileIds.clear();
    if (!codeMode())
        m_selectedGroupIds.clear();
    m_selectedChildIds.clear();
    refresh();
}

void FileSelection::toggleFolderChildren(const QString &groupId)
{
    const QList<MediaFile> episodes = m_children.value(groupId);
    // Decided once before the loop, because the loop changes the set being tested. With 2 of 3
    // episodes ticked the third is added; with 3 of 3 ticked they are all removed.
    const bool all = std::all_of(episodes.cbegin(), episodes.cend(),
                                 [this](const MediaFile &e) { return m_selectedChildIds.contains(e.id); });
    for (const MediaFile &e : episodes) {
        if (all)
            m_selectedChildIds.remove(e.id);
        else
            m_selectedChildIds.insert(e.id);
    }
    refresh();
}

void FileSelection::setSortAz(bool on)
{
    if (on == m_sortAz)
        return;
    m_sortAz = on;
    Q_EMIT sortAzChanged();
    refresh();
}

void FileSelection::setMergeAsSeries(bool on)
{
    if (on == m_mergeAsSeries)
        return;
    m_mergeAsSeries = on;
    Q_EMIT mergeAsSeriesChanged();
}

// --- confirming ----------------------------------------------------------------------------------

void FileSelection::confirm()
{
    runConfirm();
}

QCoro::Task<> FileSelection::confirmAndWait()
{
    co_await runConfirm();
}

void FileSelection::answerSeriesName(const QString &name)
{
    // Without an open question the answer is ignored. A name made of blanks is empty after
    // trimming, so runConfirm takes it as cancelled.
    if (m_seriesName)
        m_seriesName->resolve(name.trimmed());
}

// Collects the episodes of the ticked folders, in the order of ticking. A loaded folder gives what
// is listed; for another the first page is fetched directly, without changing m_children, the
// ticks or the rows. If that fails, the episodes listed earlier are used, so one folder does not
// stop the merge.
QCoro::Task<QList<MediaFile>> FileSelection::gatherMergedEpisodes()
{
    QPointer<FileSelection> self(this);
    QList<MediaFile> episodes;
    m_gathering = true;
    Q_EMIT gatheringEpisodesChanged();
    // A copy, because the user can tick or untick folders while the loop waits for a page.
    const QStringList groupIds = m_selectedGroupIds;
    for (const QString &id : groupIds) {
        const MediaGroup *group = groupById(id);
        if (!group)
            continue;
        if (loadStatus(id) == LoadStatus::loaded) {
            episodes += m_children.value(id);
            continue;
        }
        const MediaGroup asked = *group;
        const QList<MediaFile> loadedSoFar = m_children.value(id);
        try {
            const EpisodesPage page = co_await m_lister(asked, std::nullopt);
            episodes += page.episodes;
        } catch (const std::exception &e) {
            qCWarning(lcFileSelection).noquote() << "Failed to load children for folder " + id + ": " + QString::fromUtf8(e.what());
            episodes += loadedSoFar;
        }
        if (!self)
            co_return episodes;
    }
    m_gathering = false;
    Q_EMIT gatheringEpisodesChanged();
    co_return episodes;
}

// Can wait twice, for folder episodes and then for a series name. After either wait the object may
// be gone or the sheet closed, and then nothing is added. m_confirming turns away a second confirm
// while the first is waiting.
QCoro::Task<> FileSelection::runConfirm()
{
    if (m_confirming || m_closed)
        co_return;
    QPointer<FileSelection> self(this);
    QList<MediaFile> files = IntakeRules::uniqueById(chosenFiles());

    if (codeMode()) {
        if (files.isEmpty())
            co_return;
        PostAddition post;
        post.files = files;
        post.code = *m_sourceCode;
        post.title = m_title;
        // One file name with an episode number is enough to make the post a series.
        post.isMovie = std::none_of(files.cbegin(), files.cend(),
                                    [](const MediaFile &f) { return FilenameParser::parse(f.name).episode.has_value(); });
        if (m_meta) {
            post.cover = m_meta->cover;
            post.backdrop = m_meta->backdrop;
            post.description = m_meta->description;
            post.genre = m_meta->genre;
            post.info = m_meta->info;
            post.artist = m_meta->artist;
            post.publisher = m_meta->publisher;
            post.year = m_meta->year;
            post.rating = m_meta->rating;
            post.totalEpisodes = m_meta->totalEpisodes;
        }
        m_library->addPost(post);
        finish();
        co_return;
    }

    m_confirming = true;
    // Runs on every way out from here, cancelling included, so the sheet can be confirmed again.
    // It captures the guarded pointer because the coroutine may end after the object is gone.
    auto clearFlag = qScopeGuard([self] {
        if (self)
            self->m_confirming = false;
    });
    const bool merging = m_mergeAsSeries;
    if (merging && !m_selectedGroupIds.isEmpty()) {
        const QList<MediaFile> gathered = co_await gatherMergedEpisodes();
        if (!self || m_closed)
            co_return;
        files += gathered;
    }
    const QList<MediaFile> all = IntakeRules::uniqueById(files);
    QList<MediaGroup> chosenGroups;
    for (const MediaGroup &g : m_result.groups) {
        if (m_selectedGroupIds.contains(g.id))
            chosenGroups.append(g);
    }
    if (all.isEmpty() && chosenGroups.isEmpty())
        co_return;

    if (!all.isEmpty()) {
        if (merging) {
            // Stored before the signal goes out, so a handler that answers at once through
            // answerSeriesName finds it. The wait is on a local copy, as the member goes away with
            // the object.
            m_seriesName = OneShot<QString>();
            const OneShot<QString> answer = *m_seriesName;
            Q_EMIT seriesNameRequested(m_title);
            const QString name = co_await answer;
            if (!self || m_closed)
                co_return;
            m_seriesName.reset();
            if (name.isEmpty())
                co_return; // cancelled: the sheet stays open with its selection
            MediaGroup series;
            // The time in milliseconds makes the path, and the id derived from it, differ between
            // merges done at different moments.
            series.folderPath = QStringLiteral("user_group:") + QString::number(QDateTime::currentMSecsSinceEpoch());
            series.id = MediaGroup::idFromPath(series.folderPath);
            series.name = name;
            series.serverKey = all.first().serverKey.value_or(QString());
            series.isMovie = false;
            series.addedAt = QDateTime::currentDateTime();
            series.episodeCount = int(all.size());
            series.preloadedEpisodes = all;
            m_library->addGroups({series});
        } else {
            m_library->addFiles(all);
        }
    }
    if (!merging && !chosenGroups.isEmpty())
        m_library->addGroups(chosenGroups);
    finish();
}

void FileSelection::close()
{
    // Ends a pending name question, so runConfirm does not stay waiting. If it resumes at once,
    // the empty answer counts as cancelled; if it resumes later, m_closed stops it. Nothing is
    // added in either case.
    if (m_seriesName)
        m_seriesName->resolve(QString());
    finish();
}

void FileSelection::finish()
{
    // Confirming and closing can both arrive here, and this test lets the signal go out once. The
    // flag is set before the signal because listeners read isOpen from it.
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT closed();
}

// --- rows ----------------------------------------------------------------------------------------

FileSelection::Row FileSelection::fileRow(const MediaFile &file, RowKind kind, const QString &groupId, bool checked) const
{
    // The key identifies a row from one refresh to the next and must be unique. An episode's key
    // includes its folder, as in "e:G1:42", so one file id listed in two folders still gives two
    // keys.
    Row row{kind, (kind == RowKind::file ? QStringLiteral("f:") : QStringLiteral("e:") + groupId + QLatin1Char(':')) + file.id,
            file.id, groupId, file.name};
    row.sizeText = file.size > 0 ? formatBytes(file.size) : QString();
    row.format = formatLabel(file.format);
    row.checked = checked;
    row.hasCheckbox = true;
    return row;
}

// Derives the rows afresh and changes no state. An open, loaded folder with two episodes and a
// stored token gives five rows: folder, select-all, two episodes, load-more. While the next page
// loads, the last one becomes a spinner under the same key, which is why refresh compares kinds as
// well.
QList<FileSelection::Row> FileSelection::buildRows() const
{
    QList<Row> rows;
    const QList<MediaGroup> groups = byName(m_result.groups, m_sortAz);
    if (!groups.isEmpty())
        rows.append({RowKind::foldersHeader, QStringLiteral("h:folders")});
    for (const MediaGroup &g : groups) {
        const bool open = m_expandedGroupIds.contains(g.id);
        const LoadStatus status = loadStatus(g.id);
        const QList<MediaFile> episodes = m_children.value(g.id);
        Row folder{RowKind::folder, QStringLiteral("g:") + g.id, g.id, g.id, g.name};
        folder.loadedCount = open ? int(episodes.size()) : 0;
        folder.episodeCount = g.episodeCount.value_or(-1);
        folder.checked = m_selectedGroupIds.contains(g.id);
        folder.hasCheckbox = !codeMode();
        folder.expanded = open;
        folder.loading = status == LoadStatus::loading;
        rows.append(folder);
        if (!open)
            continue;
        if (status == LoadStatus::loading && episodes.isEmpty())
            rows.append({RowKind::folderSpinner, QStringLiteral("s:") + g.id, {}, g.id});
        if (status == LoadStatus::error)
            rows.append({RowKind::folderError, QStringLiteral("x:") + g.id, {}, g.id});
        if (episodes.isEmpty())
            continue;
        Row selectAllRow{RowKind::folderSelectAll, QStringLiteral("a:") + g.id, {}, g.id};
        selectAllRow.loadedCount = int(episodes.size());
        selectAllRow.checked = std::all_of(episodes.cbegin(), episodes.cend(),
                                           [this](const MediaFile &e) { return m_selectedChildIds.contains(e.id); });
        rows.append(selectAllRow);
        for (const MediaFile &e : episodes)
            rows.append(fileRow(e, RowKind::episode, g.id, m_selectedChildIds.contains(e.id)));
        if (m_nextSkipToken.value(g.id)) {
            rows.append({status == LoadStatus::loading ? RowKind::loadMoreSpinner : RowKind::loadMore,
                         QStringLiteral("m:") + g.id, {}, g.id});
        }
    }
    const QList<MediaFile> files = byName(m_result.files, m_sortAz);
    if (!files.isEmpty())
        rows.append({RowKind::filesHeader, QStringLiteral("h:files")});
    for (const MediaFile &f : files)
        rows.append(fileRow(f, RowKind::file, {}, m_selectedFileIds.contains(f.id)));
    return rows;
}

// Applies the new rows as the smallest change: rows equal by key at both ends stay (and update in
// place), the middle is replaced; so ticking a box never scrolls the sheet back.
void FileSelection::refresh()
{
    QList<Row> rows = buildRows();
    const qsizetype oldSize = m_rows.size();
    const qsizetype newSize = rows.size();
    // Opening folder a turns h:folders, g:a, g:b into h:folders, g:a, s:a, g:b. The prefix is 2
    // and the suffix 1, so no row is removed and one is inserted at position 2.
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && m_rows.at(prefix).key == rows.at(prefix).key
           && m_rows.at(prefix).kind == rows.at(prefix).kind)
        ++prefix;
    qsizetype suffix = 0;
    // The bound keeps the suffix from overlapping the prefix. For unchanged lists the prefix
    // already takes every row; counting them again from the end would make the middle sizes
    // negative.
    while (suffix < oldSize - prefix && suffix < newSize - prefix
           && m_rows.at(oldSize - 1 - suffix).key == rows.at(newSize - 1 - suffix).key
           && m_rows.at(oldSize - 1 - suffix).kind == rows.at(newSize - 1 - suffix).kind)
        ++suffix;
    const qsizetype oldMiddle = oldSize - prefix - suffix;
    const qsizetype newMiddle = newSize - prefix - suffix;
    if (oldMiddle > 0) {
        beginRemoveRows({}, int(prefix), int(prefix + oldMiddle - 1));
        m_rows.remove(prefix, oldMiddle);
        endRemoveRows();
    }
    if (newMiddle > 0) {
        beginInsertRows({}, int(prefix), int(prefix + newMiddle - 1));
        for (qsizetype i = 0; i < newMiddle; ++i)
            m_rows.insert(prefix + i, rows.at(prefix + i));
        endInsertRows();
    }
    // Both lists have the same length by now, so this replaces contents alone, such as ticks and
    // counts, and dataChanged tells the views about them.
    m_rows = std::move(rows);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
    Q_EMIT selectionChanged();
}

int FileSelection::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FileSelection::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case KindRole: return int(r.kind);
    case KeyRole: return r.key;
    case ItemIdRole: return r.itemId;
    case GroupIdRole: return r.groupId;
    case Qt::DisplayRole:
    case NameRole: return r.name;
    case SizeTextRole: return r.sizeText;
    case LoadedCountRole: return r.loadedCount;
    case EpisodeCountRole: return r.episodeCount;
    case FormatRole: return r.format;
    case CheckedRole: return r.checked;
    case ExpandedRole: return r.expanded;
    case LoadingRole: return r.loading;
    case HasCheckboxRole: return r.hasCheckbox;
    default: return {};
    }
}

QHash<int, QByteArray> FileSelection::roleNames() const
{
    return {
        {KindRole, "kind"}, {KeyRole, "key"}, {ItemIdRole, "itemId"}, {GroupIdRole, "groupId"},
        {NameRole, "name"}, {SizeTextRole, "sizeText"}, {LoadedCountRole, "loadedCount"},
        {EpisodeCountRole, "episodeCount"}, {FormatRole, "format"}, {CheckedRole, "checked"},
        {ExpandedRole, "expanded"}, {LoadingRole, "loading"}, {HasCheckboxRole, "hasCheckbox"},
    };
}
