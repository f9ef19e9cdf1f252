/*
 * Serves the groups of the home state to QML. A shown row is first turned into a position in the
 * state's full group list, then the group at that position in the model's own copy answers for the
 * role asked. The role names listed at the end are what delegates use, so a role needs both an
 * entry there and a case in the switch.
 */
#include "features/home/MediaGroupListModel.h"

namespace {
// A template, because the optional fields of a group do not all hold the same type. An absent
// value becomes an invalid QVariant, undefined in QML, so a missing rating is not taken for a
// rating of 0.
template <typename T>
QVariant optionalValue(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}
} // namespace

MediaGroupListModel::MediaGroupListModel(SourceAddresses addresses, QObject *parent)
    : LibraryRowsModel(parent)
    , m_addresses(std::move(addresses))
{
}

void MediaGroupListModel::takeList(const HomeState &state)
{
    // The full list is kept, since the rows hold positions in it: if the tab shows positions 4 and
    // 7, row 1 reads entry 7.
    m_groups = state.tvGroups();
}

std::optional<MediaGroup> MediaGroupListModel::groupAt(int row) const
{
    // Rows outside the list end here, before positionAt() is asked for them.
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    return m_groups.at(positionAt(row));
}

QVariant MediaGroupListModel::data(const QModelIndex &index, int role) const
{
    // The upper end is tested too, because an index can outlive the rows it was made for.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MediaGroup &g = m_groups.at(positionAt(index.row()));
    switch (role) {
    case IdRole:
        return g.id;
    case Qt::DisplayRole:
    case NameRole:
        return g.name;
    case FolderPathRole:
        return g.folderPath;
    case ServerKeyRole:
        return g.serverKey;
    case CoverPathRole:
        return optionalValue(g.coverPath);
    case BackdropPathRole:
        return optionalValue(g.backdropPath);
    case DescriptionRole:
        return optionalValue(g.description);
    case GenreRole:
        return g.genre;
    case InfoRole:
        return optionalValue(g.info);
    case ArtistRole:
        return g.artist;
    case PublisherRole:
        return optionalValue(g.publisher);
    case IsMovieRole:
        return g.isMovie;
    case AddedAtRole:
        return g.addedAt;
    case EpisodeCountRole:
        // The count comes from the group's own method for display; the total number of episodes is
        // a separate, optional role.
        return g.displayEpisodeCount();
    case SourceCodeRole:
        return optionalValue(g.sourceCode);
    case YearRole:
        return optionalValue(g.year);
    case RatingRole:
        return optionalValue(g.rating);
    case TotalEpisodesRole:
        return optionalValue(g.totalEpisodes);
    // Like the film model, this derives the host from the configured addresses instead of reading
    // a stored field.
    case SourceHostRole: {
        const auto host = g.sourceHost(m_addresses);
        return host ? QVariant(enumValueName(*host)) : QVariant();
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> MediaGroupListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {NameRole, "name"},
        {FolderPathRole, "folderPath"},
        {ServerKeyRole, "serverKey"},
        {CoverPathRole, "coverPath"},
        {BackdropPathRole, "backdropPath"},
        {DescriptionRole, "description"},
        {GenreRole, "genre"},
        {InfoRole, "info"},
        {ArtistRole, "artist"},
        {PublisherRole, "publisher"},
        {IsMovieRole, "isMovie"},
        {AddedAtRole, "addedAt"},
        {EpisodeCountRole, "episodeCount"},
        {SourceCodeRole, "sourceCode"},
        {YearRole, "year"},
        {RatingRole, "rating"},
        {TotalEpisodesRole, "totalEpisodes"},
        {SourceHostRole, "sourceHost"},
    };
}
