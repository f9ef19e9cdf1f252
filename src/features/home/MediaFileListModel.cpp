/*
 * Serves the films of the home state to QML, one role per property. The base class works with
 * rows, which are positions in the state's full film list picked for the current tab; this class
 * keeps a copy of that full list and looks each shown row up in it. The copy and the positions
 * must therefore come from the same state.
 */
#include "features/home/MediaFileListModel.h"

#include "core/utils/FormatBytes.h"

namespace {
// An absent value becomes an invalid QVariant, which QML sees as undefined, so a delegate can tell
// it from an empty text.
QVariant optionalText(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}
} // namespace

MediaFileListModel::MediaFileListModel(SourceAddresses addresses, QObject *parent)
    : LibraryRowsModel(parent)
    , m_addresses(std::move(addresses))
{
}

void MediaFileListModel::takeList(const HomeState &state)
{
    // This takes the whole list, not just the films of the tab, because positionAt() counts in the
    // whole list. QList shares its data, so the assignment copies no records.
    m_files = state.movieFiles();
}

std::optional<MediaFile> MediaFileListModel::fileAt(int row) const
{
    // The test comes before positionAt(), so a row such as -1 from a view without a selection
    // gives no record.
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    return m_files.at(positionAt(row));
}

QVariant MediaFileListModel::data(const QModelIndex &index, int role) const
{
    // A valid index has no negative row, so only the upper end needs a test.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MediaFile &f = m_files.at(positionAt(index.row()));
    switch (role) {
    case IdRole:
        return f.id;
    case Qt::DisplayRole:
    case DisplayNameRole:
        return f.displayName();
    case NameRole:
        return f.name;
    case PathRole:
        return f.path;
    case SizeRole:
        return f.size;
    case SizeTextRole:
        return formatBytes(f.size);
    case FormatRole:
        return enumValueName(f.format);
    case AddedAtRole:
        return f.addedAt;
    case ServerKeyRole:
        return optionalText(f.serverKey);
    case CoverPathRole:
        return optionalText(f.coverPath);
    case TitleRole:
        return optionalText(f.title);
    case SourceCodeRole:
        return optionalText(f.sourceCode);
    // The host is worked out from the record and the configured addresses on each call; a film
    // without a known host gives an invalid value.
    case SourceHostRole: {
        const auto host = f.sourceHost(m_addresses);
        return host ? QVariant(enumValueName(*host)) : QVariant();
    }
    case CanDownloadRole:
        return f.canDownload(m_addresses);
    default:
        return {};
    }
}

QHash<int, QByteArray> MediaFileListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {NameRole, "name"},
        {DisplayNameRole, "displayName"},
        {PathRole, "path"},
        {SizeRole, "size"},
        {SizeTextRole, "sizeText"},
        {FormatRole, "format"},
        {AddedAtRole, "addedAt"},
        {ServerKeyRole, "serverKey"},
        {CoverPathRole, "coverPath"},
        {TitleRole, "title"},
        {SourceCodeRole, "sourceCode"},
        {SourceHostRole, "sourceHost"},
        {CanDownloadRole, "canDownload"},
    };
}
