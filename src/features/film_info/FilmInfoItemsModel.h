#pragma once

#include "core/models/SourceAddresses.h"
#include "features/film_info/FilmInfoState.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The rows of the film-info screen's episode list (FilmInfoState::listItems) as QML shows them:
// season headers and episodes with what their row displays. A new state changes only the rows
// that differ: rows equal at both ends stay, the rows between take their new values in place, and
// only the difference in length is removed or inserted. Delegates are therefore never rebuilt for
// a change of season, order or progress, and only the visible ones exist.
class FilmInfoItemsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "header" or "episode"
        SeasonRole,
        FileIdRole,
        EpisodeIndexRole, // position in the load order
        NumberRole,       // position + 1
        TitleRole,
        PathRole,
        HostRole,      // SourceHost value name, "" when the file has no host
        HostLabelRole, // the host's name as screens show it
        FormatRole,    // "MP4", "HLS", ...
        DetailRole,    // the progress label when watched in part, else size and audio labels
        WatchedRole,   // watched in part (above 1 %)
        ProgressRole,  // current / total, clamped to 0..1
        FileJsonRole,  // the episode's record as JSON (for its download control)
        FailureRole,   // why the last download-all did not bring it, "" when it did or was not asked to
    };

    struct Row {
        bool header = false;
        int season = 1;
        QString fileId;
        int index = 0;
        QString title;
        QString path;
        QString host;
        QString format;
        QString detail;
        bool watched = false;
        double progress = 0;
        QString failure;

        bool operator==(const Row &) const = default;
    };

    explicit FilmInfoItemsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void show(const FilmInfoState &state, const SourceAddresses &addresses);
    const QList<Row> &rows() const { return m_rows; }
    // The rows a state shows.
    static QList<Row> rowsOf(const FilmInfoState &state, const SourceAddresses &addresses);

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
    QList<MediaFile> m_episodes; // of the state shown; rows point into it by index
};
