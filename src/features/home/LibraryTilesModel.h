#pragma once

#include "features/home/HomeNotifier.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// The tiles of the home screen's grid and list: the groups of the current tab followed by its single
// films, each film shown as a group of its own (same id). Follows the library's two list models
// row for row, so a new search, tab or order changes only the rows that differ and only visible
// tiles ever exist. Also holds the selection of the selection mode (file and group ids together).
class LibraryTilesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeNotifier *library READ library WRITE setLibrary NOTIFY libraryChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        CoverPathRole,
        IsMovieRole,
        EpisodeCountRole,
        SourceHostRole,
        SourceCodeRole,
        SelectedRole,
    };

    explicit LibraryTilesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    HomeNotifier *library() const { return m_library; }
    void setLibrary(HomeNotifier *library);

    // The tile at a row as the group it shows (a film as a group of its own); none outside the rows.
    std::optional<MediaGroup> groupAt(int row) const;
    // Hands the tile's group to the film-info screen and answers its id (empty outside the rows).
    Q_INVOKABLE QString openTile(int row) const;

    int selectedCount() const { return int(m_selected.size()); }
    // Everything is selected: at least one tile and as many selected ids as tiles.
    bool allSelected() const { return rowCount() > 0 && m_selected.size() == rowCount(); }
    Q_INVOKABLE bool isSelected(const QString &id) const { return m_selected.contains(id); }
    Q_INVOKABLE void toggleSelected(const QString &id);
    // Selection mode starts with exactly this tile.
    Q_INVOKABLE void selectOnly(const QString &id);
    // Empties the selection when everything is selected, else selects every tile of the tab.
    Q_INVOKABLE void toggleSelectAll();
    Q_INVOKABLE void clearSelection();
    // Deletes the selected films, then the selected groups, from the whole library (not only this
    // tab) and empties the selection.
    Q_INVOKABLE void deleteSelected();

    // The group made for a single film.
    static MediaGroup fileAsGroup(const MediaFile &file);

Q_SIGNALS:
    void libraryChanged();
    void countChanged();
    void selectionChanged();

private:
    void follow(QAbstractItemModel *source, int offsetOf);
    int groupRows() const;
    void selectionUpdated();

    QPointer<HomeNotifier> m_library;
    QSet<QString> m_selected;
    QList<QMetaObject::Connection> m_connections;
};
