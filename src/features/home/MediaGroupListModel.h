/*
 * Declares the list model for groups, which fills in the hooks of the shared row model: which
 * positions to show, the id at a position, and taking over the list itself.
 */
#pragma once

#include "core/models/SourceAddresses.h"
#include "features/home/LibraryRowsModel.h"

#include <QtQml/qqmlregistration.h>

// The groups of the current tab, sorted and filtered, as a list model for the home screen.
class MediaGroupListModel : public LibraryRowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by HomeNotifier")
public:
    enum Role {
        // Starting above Qt::UserRole keeps these numbers clear of Qt's own roles, such as
        // Qt::DisplayRole.
        IdRole = Qt::UserRole + 1,
        NameRole,
        FolderPathRole,
        ServerKeyRole,
        CoverPathRole,
        BackdropPathRole,
        DescriptionRole,
        GenreRole,
        InfoRole,
        ArtistRole,
        PublisherRole,
        IsMovieRole,
        AddedAtRole,
        EpisodeCountRole,
        SourceCodeRole,
        YearRole,
        RatingRole,
        TotalEpisodesRole,
        SourceHostRole,
    };

    explicit MediaGroupListModel(SourceAddresses addresses, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The group shown at a row, or none when the row is outside the list.
    std::optional<MediaGroup> groupAt(int row) const;

protected:
    QList<qsizetype> rowsOf(const HomeState &state) const override { return state.currentTabGroupRows(); }
    // The position counts in tvGroups(), not in the rows of the tab.
    QString idAt(const HomeState &state, qsizetype position) const override { return state.tvGroups().at(position).id; }
    void takeList(const HomeState &state) override;

private:
    SourceAddresses m_addresses;
    // The full list last taken from the state, indexed by position, not by row.
    QList<MediaGroup> m_groups;
};
