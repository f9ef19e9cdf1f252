#pragma once

#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// The rows of the explorer's current folder: its folders, then its files, in listing order, each
// with whether it is ticked.
class DriveEntriesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an explorer's rows")
public:
    enum Role { KindRole = Qt::UserRole + 1, IdRole, NameRole, FormatRole, SizeTextRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A new folder listing.
    void reset(QList<MediaGroup> folders, QList<MediaFile> files, const QSet<QString> &selected);
    // A further page of the same folder.
    void append(const QList<MediaGroup> &folders, const QList<MediaFile> &files, const QSet<QString> &selected);
    // The row of this id changed its tick.
    void setSelected(const QString &id, bool selected);

    bool isFolder(int row) const { return row >= 0 && row < m_folders.size(); }
    bool isFile(int row) const { return row >= m_folders.size() && row < rowCount(); }
    const MediaGroup &folderAt(int row) const { return m_folders.at(row); }
    const MediaFile &fileAt(int row) const { return m_files.at(row - m_folders.size()); }
    const QList<MediaGroup> &folders() const { return m_folders; }
    const QList<MediaFile> &files() const { return m_files; }

    // "MKV", "MP4", ... and "HLS" for playlists.
    static QString formatLabel(FileFormat format);

private:
    QString idAt(int row) const;

    QList<MediaGroup> m_folders;
    QList<MediaFile> m_files;
    QSet<QString> m_selected;
};
