#pragma once

#include "core/models/SourceAddresses.h"
#include "features/home/LibraryRowsModel.h"

#include <QtQml/qqmlregistration.h>

// The films of the current tab, sorted and filtered, as a list model for the home screen.
class MediaFileListModel : public LibraryRowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by HomeNotifier")
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        DisplayNameRole,
        PathRole,
        SizeRole,
        SizeTextRole,
        FormatRole,
        AddedAtRole,
        ServerKeyRole,
        CoverPathRole,
        TitleRole,
        SourceCodeRole,
        SourceHostRole,
        CanDownloadRole,
    };

    explicit MediaFileListModel(SourceAddresses addresses, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The record shown at a row (none outside the rows).
    std::optional<MediaFile> fileAt(int row) const;

protected:
    QList<qsizetype> rowsOf(const HomeState &state) const override { return state.currentTabFileRows(); }
    QString idAt(const HomeState &state, qsizetype position) const override { return state.movieFiles().at(position).id; }
    void takeList(const HomeState &state) override;

private:
    SourceAddresses m_addresses;
    QList<MediaFile> m_files;
};
