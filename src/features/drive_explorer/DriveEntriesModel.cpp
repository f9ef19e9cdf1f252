/*
 * Presents two lists as one flat run of rows, folders first and then files, with selection kept
 * beside them as a set of ids. Row lookups go through isFolder(), folderAt() and fileAt(), so the
 * order matters wherever rows are inserted. Changes are announced through the model's begin and
 * end calls or dataChanged, which keep attached views in step.
 */
#include "features/drive_explorer/DriveEntriesModel.h"

#include "core/utils/FormatBytes.h"

int DriveEntriesModel::rowCount(const QModelIndex &parent) const
{
    // Entries have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_folders.size() + m_files.size());
}

QString DriveEntriesModel::idAt(int row) const
{
    return isFolder(row) ? folderAt(row).id : fileAt(row).id;
}

QVariant DriveEntriesModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= rowCount())
        return {};
    const bool folder = isFolder(row);
    switch (role) {
    case KindRole:
        return folder ? QStringLiteral("folder") : QStringLiteral("file");
    case IdRole:
        return idAt(row);
    case Qt::DisplayRole:
    case NameRole:
        return folder ? folderAt(row).name : fileAt(row).name;
    case FormatRole:
        return folder ? QString() : formatLabel(fileAt(row).format);
    case SizeTextRole:
        // Folders and files with a size of zero or less show no size text.
        return folder || fileAt(row).size <= 0 ? QString() : formatBytes(fileAt(row).size);
    case SelectedRole:
        return m_selected.contains(idAt(row));
    default:
        return {};
    }
}

QHash<int, QByteArray> DriveEntriesModel::roleNames() const
{
    return {{KindRole, "kind"}, {IdRole, "entryId"}, {NameRole, "name"}, {FormatRole, "formatLabel"},
            {SizeTextRole, "sizeText"}, {SelectedRole, "selected"}};
}

void DriveEntriesModel::reset(QList<MediaGroup> folders, QList<MediaFile> files, const QSet<QString> &selected)
{
    beginResetModel();
    m_folders = std::move(folders);
    m_files = std::move(files);
    m_selected = selected;
    endResetModel();
}

void DriveEntriesModel::append(const QList<MediaGroup> &folders, const QList<MediaFile> &files,
                               const QSet<QString> &selected)
{
    // Set before the insertions, so that views reading the new rows already find their selection
    // state.
    m_selected = selected;
    // Folders stay ahead of files: new folders go in after the folders already listed.
    if (!folders.isEmpty()) {
        const int first = int(m_folders.size());
        beginInsertRows({}, first, first + int(folders.size()) - 1);
        m_folders += folders;
        endInsertRows();
    }
    if (!files.isEmpty()) {
        // Counted after the folders went in. With 3 folders and 5 files listed, adding 2 folders
        // and 4 files puts the folders at rows 3 to 4 and the files at 10 to 13.
        const int first = rowCount();
        beginInsertRows({}, first, first + int(files.size()) - 1);
        m_files += files;
        endInsertRows();
    }
}

void DriveEntriesModel::setSelected(const QString &id, bool selected)
{
    if (selected)
        m_selected.insert(id);
    else
        m_selected.remove(id);
    // The set holds ids, not rows, so the row is searched for. The loop runs to the end, which
    // updates every row sharing the id; an id not listed changes only the set.
    for (int row = 0; row < rowCount(); ++row) {
        if (idAt(row) == id) {
            const QModelIndex at = index(row);
            Q_EMIT dataChanged(at, at, {SelectedRole});
        }
    }
}

QString DriveEntriesModel::formatLabel(FileFormat format)
{
    // The playlist format is shown by its protocol's name; others show their enum name in
    // capitals.
    return format == FileFormat::m3u8 ? QStringLiteral("HLS") : enumValueName(format).toUpper();
}
