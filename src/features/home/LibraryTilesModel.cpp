/*
 * Joins the library's group model and file model into one flat list for QML. setLibrary subscribes
 * to both sources, and their change signals are replayed here with shifted row numbers; no rows
 * are stored, so each read goes through to the source models. What this model does keep is a set
 * of selected ids, which data reads for one role and which the selection methods change before
 * announcing it through selectionUpdated. Deleting is handed to the library rather than done on
 * the rows here.
 */
#include "features/home/LibraryTilesModel.h"

#include "core/utils/FileNameStem.h"
#include "features/home/MediaGroupRegistry.h"

LibraryTilesModel::LibraryTilesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// Swaps the whole content at once, hence a model reset instead of row inserts and removals. A null
// library is accepted and leaves an empty list.
void LibraryTilesModel::setLibrary(HomeNotifier *library)
{
    if (library == m_library)
        return;
    beginResetModel();
    // The old connections go first: left in place, later changes of the previous library would be
    // replayed as rows of the new one.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_library = library;
    if (library) {
        follow(library->groupsModel(), 0);
        follow(library->filesModel(), 1);
    }
    endResetModel();
    Q_EMIT libraryChanged();
    Q_EMIT countChanged();
}

// The boundary between the two parts: rows below this number are groups, the rest are films.
int LibraryTilesModel::groupRows() const
{
    return m_library ? m_library->groupsModel()->rowCount() : 0;
}

// Mirrors a source model's row changes. The files follow the groups, so their rows are offset by
// the number of group rows at the time of the change.
void LibraryTilesModel::follow(QAbstractItemModel *source, int part)
{
    // Evaluated when a signal arrives, not when the connection is made, because the group count
    // changes over time. With 5 groups, files inserted at source rows 2 to 3 appear here as rows 7
    // to 8.
    auto offset = [this, part] { return part == 0 ? 0 : groupRows(); };
    // Qt requires the begin call before the rows change and the end call after it, so each is tied
    // to the matching source signal. Forwarding only one of a pair would leave attached views out
    // of step.
    m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                             [this, offset](const QModelIndex &, int first, int last) {
                                 beginInsertRows({}, first + offset(), last + offset());
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
        endInsertRows();
        Q_EMIT countChanged();
        Q_EMIT selectionChanged(); // allSelected depends on the count
    });
    m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                             [this, offset](const QModelIndex &, int first, int last) {
                                 beginRemoveRows({}, first + offset(), last + offset());
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
        endRemoveRows();
        Q_EMIT countChanged();
        Q_EMIT selectionChanged();
    });
    m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    m_connections << connect(source, &QAbstractItemModel::modelReset, this, [this] {
        endResetModel();
        Q_EMIT countChanged();
        Q_EMIT selectionChanged();
    });
    m_connections << connect(source, &QAbstractItemModel::dataChanged, this,
                             [this, offset](const QModelIndex &from, const QModelIndex &to) {
                                 // The source's role list is not passed on, since its role numbers
                                 // belong to another enum; without one, views treat every role of
                                 // these rows as changed.
                                 Q_EMIT dataChanged(index(from.row() + offset()), index(to.row() + offset()));
                             });
}

int LibraryTilesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent gets 0 rows, as Qt expects of list models.
    if (parent.isValid() || !m_library)
        return 0;
    return groupRows() + m_library->filesModel()->rowCount();
}

// Keeps the file's own id, so a selection or lookup by id matches both forms. The file itself
// travels along as the single preloaded episode.
MediaGroup LibraryTilesModel::fileAsGroup(const MediaFile &file)
{
    MediaGroup g;
    g.id = file.id;
    g.name = fileNameStem(file.name).toString();
    g.folderPath = file.path;
    g.serverKey = file.serverKey.value_or(QString());
    g.coverPath = file.coverPath;
    g.isMovie = true;
    g.addedAt = file.addedAt;
    g.episodeCount = 1;
    g.preloadedEpisodes = QList<MediaFile>{file};
    g.sourceCode = file.sourceCode;
    return g;
}

std::optional<MediaGroup> LibraryTilesModel::groupAt(int row) const
{
    if (!m_library || row < 0)
        return std::nullopt;
    const int groups = groupRows();
    if (row < groups)
        return m_library->groupsModel()->groupAt(row);
    // With 5 groups, row 7 asks for file row 2. A row past the last film is left to fileAt, whose
    // empty answer becomes none here.
    if (const auto file = m_library->filesModel()->fileAt(row - groups))
        return fileAsGroup(*file);
    return std::nullopt;
}

QVariant LibraryTilesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_library || index.row() >= rowCount())
        return {};
    const int groups = groupRows();
    if (index.row() >= groups) {
        // Film roles are read straight from the file model, without building a group for each
        // call. The fixed values and the shortened name below must agree with fileAsGroup, or a
        // tile and its opened group would differ.
        const QModelIndex fileIndex = m_library->filesModel()->index(index.row() - groups);
        auto file = [&](int fileRole) { return m_library->filesModel()->data(fileIndex, fileRole); };
        switch (role) {
        case IdRole:
            return file(MediaFileListModel::IdRole);
        case Qt::DisplayRole:
        case NameRole:
            return fileNameStem(file(MediaFileListModel::NameRole).toString()).toString();
        case CoverPathRole:
            return file(MediaFileListModel::CoverPathRole);
        case IsMovieRole:
            return true;
        case EpisodeCountRole:
            return 1;
        case SourceHostRole:
            return file(MediaFileListModel::SourceHostRole);
        case SourceCodeRole:
            return file(MediaFileListModel::SourceCodeRole);
        // Selection is not known to the source models; it is looked up here by the row's id.
        case SelectedRole:
            return m_selected.contains(file(MediaFileListModel::IdRole).toString());
        default:
            return {};
        }
    }
    const QModelIndex groupIndex = m_library->groupsModel()->index(index.row());
    auto group = [&](int groupRole) { return m_library->groupsModel()->data(groupIndex, groupRole); };
    switch (role) {
    case IdRole:
        return group(MediaGroupListModel::IdRole);
    case Qt::DisplayRole:
    case NameRole:
        return group(MediaGroupListModel::NameRole);
    case CoverPathRole:
        return group(MediaGroupListModel::CoverPathRole);
    case IsMovieRole:
        return group(MediaGroupListModel::IsMovieRole);
    case EpisodeCountRole:
        return group(MediaGroupListModel::EpisodeCountRole);
    case SourceHostRole:
        return group(MediaGroupListModel::SourceHostRole);
    case SourceCodeRole:
        return group(MediaGroupListModel::SourceCodeRole);
    case SelectedRole:
        return m_selected.contains(group(MediaGroupListModel::IdRole).toString());
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryTilesModel::roleNames() const
{
    // This replaces the base class's names, so a new role reaches QML delegates only once it is
    // listed here.
    return {
        {IdRole, "tileId"},
        {NameRole, "name"},
        {CoverPathRole, "coverPath"},
        {IsMovieRole, "isMovie"},
        {EpisodeCountRole, "episodeCount"},
        {SourceHostRole, "sourceHost"},
        {SourceCodeRole, "sourceCode"},
        {SelectedRole, "selected"},
    };
}

QString LibraryTilesModel::openTile(int row) const
{
    const auto group = groupAt(row);
    if (!group)
        return {};
    return MediaGroupRegistry::registerGroup(*group).id;
}

void LibraryTilesModel::selectionUpdated()
{
    // Every row is announced, but for the selected role alone, so covers and names need not be
    // read again. With no rows there is no last index to name, hence the check.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
    Q_EMIT selectionChanged();
}

void LibraryTilesModel::toggleSelected(const QString &id)
{
    // remove answers false when the id was not in the set, which is the case where it has to be
    // added.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    selectionUpdated();
}

void LibraryTilesModel::selectOnly(const QString &id)
{
    m_selected = {id};
    selectionUpdated();
}

void LibraryTilesModel::toggleSelectAll()
{
    // Selecting all adds to the set: ids already in it stay, and inserting one twice has no
    // effect.
    if (allSelected()) {
        m_selected.clear();
    } else if (m_library) {
        // The library models hold the ids of their rows in order.
        for (const QString &id : m_library->groupsModel()->ids())
            m_selected.insert(id);
        for (const QString &id : m_library->filesModel()->ids())
            m_selected.insert(id);
    }
    selectionUpdated();
}

void LibraryTilesModel::clearSelection()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    selectionUpdated();
}

void LibraryTilesModel::deleteSelected()
{
    // The selection is emptied and announced before anything is deleted, so row changes caused by
    // the deletion already meet an empty set.
    const QSet<QString> ids = std::exchange(m_selected, {});
    selectionUpdated();
    if (!m_library || ids.isEmpty())
        return;
    // Both lists are gathered as copies before the first delete call, because a deletion may
    // replace the state being walked.
    QList<MediaFile> files;
    for (const MediaFile &f : m_library->state().movieFiles()) {
        if (ids.contains(f.id))
            files.append(f);
    }
    QList<MediaGroup> groups;
    for (const MediaGroup &g : m_library->state().tvGroups()) {
        if (ids.contains(g.id))
            groups.append(g);
    }
    if (!files.isEmpty())
        m_library->deleteFiles(files);
    if (!groups.isEmpty())
        m_library->deleteGroups(groups);
}
