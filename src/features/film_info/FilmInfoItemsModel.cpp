/*
 * Turns a film-info state into flat list rows and brings the model from the old rows to the new
 * ones with few signals. rowsOf builds the complete new list without touching the model; show
 * compares it with m_rows and announces the difference. data then answers from m_rows, and for the
 * JSON role from m_episodes, which show replaces along with the rows. The begin and end calls must
 * enclose each change of length, because views read the model while those signals run.
 */
#include "features/film_info/FilmInfoItemsModel.h"

#include "core/hosts/SourceHosts.h"
#include "features/film_info/EpisodeLabels.h"

#include <algorithm>

FilmInfoItemsModel::FilmInfoItemsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int FilmInfoItemsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> FilmInfoItemsModel::roleNames() const
{
    return {{KindRole, "kind"},         {SeasonRole, "season"}, {FileIdRole, "fileId"},
            {EpisodeIndexRole, "episodeIndex"}, {NumberRole, "number"}, {TitleRole, "title"},
            {PathRole, "path"},         {HostRole, "host"}, {HostLabelRole, "hostLabel"},     {FormatRole, "format"},
            {DetailRole, "detail"},     {WatchedRole, "watched"}, {ProgressRole, "progress"},
            {FileJsonRole, "fileJson"}, {FailureRole, "failure"}};
}

QVariant FilmInfoItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return r.header ? QStringLiteral("header") : QStringLiteral("episode");
    case SeasonRole:
        return r.season;
    case FileIdRole:
        return r.fileId;
    case EpisodeIndexRole:
        return r.index;
    case NumberRole:
        return r.index + 1;
    case TitleRole:
        return r.title;
    case PathRole:
        return r.path;
    case HostRole:
        return r.host;
    case HostLabelRole: {
        const auto host = enumFromValueName<SourceHost>(r.host);
        return host ? SourceHosts::of(*host).label : QString();
    }
    case FormatRole:
        return r.format;
    case DetailRole:
        return r.detail;
    case WatchedRole:
        return r.watched;
    case ProgressRole:
        return r.progress;
    case FailureRole:
        return r.failure;
    case FileJsonRole:
        // A header's index stays at its default 0, so without the header test it would answer with
        // the first episode's JSON. The bounds test matters while show runs, when old rows can
        // meet a shorter new episode list.
        return r.header || r.index >= m_episodes.size() ? QString() : m_episodes.at(r.index).toJsonString();
    default:
        return {};
    }
}

QList<FilmInfoItemsModel::Row> FilmInfoItemsModel::rowsOf(const FilmInfoState &state, const SourceAddresses &addresses)
{
    QList<Row> rows;
    const QList<FilmInfoListItem> items = state.listItems();
    rows.reserve(items.size());
    for (const FilmInfoListItem &item : items) {
        if (const auto *header = std::get_if<FilmInfoSeasonHeader>(&item)) {
            rows.append(Row{.header = true, .season = header->season});
            continue;
        }
        const auto &episode = std::get<FilmInfoEpisodeItem>(item);
        const MediaFile &file = episode.file;
        // An episode whose info names no season is put in season 1.
        Row row{.season = episode.info.season.value_or(1), .fileId = file.id, .index = episode.index,
                .title = file.displayName(), .path = file.path,
                .format = EpisodeLabels::formatLabel(file.format)};
        if (const auto host = file.sourceHost(addresses))
            row.host = enumValueName(*host);
        const auto progress = state.episodeProgress().constFind(file.id);
        if (progress != state.episodeProgress().constEnd() && FilmInfoState::isWatchedInPart(*progress)) {
            row.watched = true;
            row.detail = progress->label;
            // 30 of 120 gives 0.25; a position past the total is held at 1.0.
            row.progress = std::clamp(double(progress->current) / double(progress->total), 0.0, 1.0);
        } else {
            row.detail = EpisodeLabels::sizeAndAudio(file.size, episode.info);
        }
        // A file without a recorded failure gets the default, an empty text.
        row.failure = state.dlAllFailures().value(file.id);
        rows.append(std::move(row));
    }
    return rows;
}

void FilmInfoItemsModel::show(const FilmInfoState &state, const SourceAddresses &addresses)
{
    QList<Row> rows = rowsOf(state, addresses);
    m_episodes = state.episodes();
    const qsizetype oldSize = m_rows.size();
    const qsizetype newSize = rows.size();
    // Rows equal at the front are counted first, and the suffix may only use what the prefix left
    // over. Going from two equal rows to one, the prefix is 1 and the suffix stays 0, so row 1 is
    // removed and no row is counted twice.
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && m_rows.at(prefix) == rows.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < oldSize - prefix && suffix < newSize - prefix
           && m_rows.at(oldSize - 1 - suffix) == rows.at(newSize - 1 - suffix))
        ++suffix;
    const qsizetype oldMiddle = oldSize - prefix - suffix;
    const qsizetype newMiddle = newSize - prefix - suffix;
    // No row differs, so views hear nothing; m_episodes has been renewed all the same.
    if (oldMiddle == 0 && newMiddle == 0)
        return;

    // dataChanged takes an inclusive last row, so a count of 0 would give a range that ends before
    // it starts.
    auto changed = [this](qsizetype first, qsizetype count) {
        if (count > 0)
            Q_EMIT dataChanged(index(int(first)), index(int(first + count - 1)));
    };
    // With 10 old and 7 new rows, prefix 1 and suffix 2, the middles are 7 and 4: rows 5 to 7 are
    // removed, then rows 1 to 4 are reported as changed.
    if (newMiddle < oldMiddle) {
        // The surplus rows go first, while every row still shows its old values.
        beginRemoveRows({}, int(prefix + newMiddle), int(prefix + oldMiddle - 1));
        m_rows.remove(prefix + newMiddle, oldMiddle - newMiddle);
        endRemoveRows();
        m_rows = std::move(rows);
        changed(prefix, newMiddle);
    } else if (newMiddle > oldMiddle) {
        // The rows there are take their new values, then the missing ones come in after them.
        const qsizetype from = prefix + oldMiddle;
        // With 3 old and 5 new rows, prefix 1 and suffix 1, from is 2 and count is 2. The kept
        // list holds new rows 0, 1 and 4, so the model still has 3 rows when row 1 is reported and
        // until rows 2 and 3 are inserted.
        const qsizetype count = newMiddle - oldMiddle;
        QList<Row> kept = rows;
        kept.remove(from, count);
        m_rows = std::move(kept);
        changed(prefix, oldMiddle);
        beginInsertRows({}, int(from), int(from + count - 1));
        m_rows = std::move(rows);
        endInsertRows();
    } else {
        m_rows = std::move(rows);
        changed(prefix, newMiddle);
    }
    // A change of values or order at the same length leaves the count alone.
    if (oldSize != newSize)
        Q_EMIT countChanged();
}
