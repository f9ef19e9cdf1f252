#include "features/home/LibraryRowsModel.h"

int LibraryRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

void LibraryRowsModel::show(const HomeState &state)
{
    const View view{state.selectedTab(), state.sortOrder(), state.searchQuery()};
    const bool sameLists = m_shownState && m_shownState->sameListsAs(state);
    if (sameLists && view.tab == m_view.tab && view.order == m_view.order && view.query == m_view.query)
        return;

    QList<qsizetype> rows = rowsOf(state);
    QStringList ids;
    ids.reserve(rows.size());
    for (qsizetype position : rows)
        ids.append(idAt(state, position));

    const qsizetype oldSize = m_ids.size();
    const qsizetype newSize = ids.size();
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && m_ids.at(prefix) == ids.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < oldSize - prefix && suffix < newSize - prefix
           && m_ids.at(oldSize - 1 - suffix) == ids.at(newSize - 1 - suffix))
        ++suffix;
    const qsizetype oldMiddle = oldSize - prefix - suffix;
    const qsizetype newMiddle = newSize - prefix - suffix;

    auto adopt = [&](QList<qsizetype> shownRows, QStringList shownIds) {
        m_shownState = state;
        m_view = view;
        takeList(state);
        m_rows = std::move(shownRows);
        m_ids = std::move(shownIds);
    };
    auto changed = [this](qsizetype first, qsizetype count) {
        if (count > 0)
            Q_EMIT dataChanged(index(int(first)), index(int(first + count - 1)));
    };
    if (newMiddle < oldMiddle) {
        // The surplus rows of the middle go first, while every row still shows its old record.
        beginRemoveRows({}, int(prefix + newMiddle), int(prefix + oldMiddle - 1));
        m_rows.remove(prefix + newMiddle, oldMiddle - newMiddle);
        m_ids.remove(prefix + newMiddle, oldMiddle - newMiddle);
        endRemoveRows();
        adopt(std::move(rows), std::move(ids));
        sameLists ? changed(prefix, newMiddle) : changed(0, newSize);
    } else if (newMiddle > oldMiddle) {
        // The rows there are take their new records, then the missing ones come in after them.
        const qsizetype from = prefix + oldMiddle;
        const qsizetype count = newMiddle - oldMiddle;
        QList<qsizetype> keptRows = rows;
        QStringList keptIds = ids;
        keptRows.remove(from, count);
        keptIds.remove(from, count);
        adopt(std::move(keptRows), std::move(keptIds));
        sameLists ? changed(prefix, oldMiddle) : changed(0, oldSize);
        beginInsertRows({}, int(from), int(from + count - 1));
        m_rows = std::move(rows);
        m_ids = std::move(ids);
        endInsertRows();
    } else {
        adopt(std::move(rows), std::move(ids));
        sameLists ? changed(prefix, newMiddle) : changed(0, newSize);
    }
    if (oldSize != newSize)
        Q_EMIT countChanged();
}
