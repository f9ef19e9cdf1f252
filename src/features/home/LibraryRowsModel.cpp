#include "features/home/LibraryRowsModel.h"

int LibraryRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QStringList LibraryRowsModel::ids() const
{
    QStringList ids;
    ids.reserve(m_rows.size());
    for (qsizetype position : m_rows)
        ids.append(idAt(*m_shownState, position));
    return ids;
}

void LibraryRowsModel::show(const HomeState &state)
{
    const View view{state.selectedTab(), state.sortOrder(), state.searchQuery()};
    const bool sameLists = m_shownState && m_shownState->sameListsAs(state);
    if (sameLists && view.tab == m_view.tab && view.order == m_view.order && view.query == m_view.query)
        return;

    QList<qsizetype> rows = rowsOf(state);
    // Over the same lists a position stands for its record; over other lists the ids are compared,
    // and only as far as the rows at both ends stay the same.
    auto sameRecord = [&](qsizetype oldRow, qsizetype newRow) {
        if (sameLists)
            return m_rows.at(oldRow) == rows.at(newRow);
        return idAt(*m_shownState, m_rows.at(oldRow)) == idAt(state, rows.at(newRow));
    };

    const qsizetype oldSize = m_rows.size();
    const qsizetype newSize = rows.size();
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && sameRecord(prefix, prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < oldSize - prefix && suffix < newSize - prefix && sameRecord(oldSize - 1 - suffix, newSize - 1 - suffix))
        ++suffix;
    const qsizetype oldMiddle = oldSize - prefix - suffix;
    const qsizetype newMiddle = newSize - prefix - suffix;

    auto adopt = [&](QList<qsizetype> shownRows) {
        m_shownState = state;
        m_view = view;
        takeList(state);
        m_rows = std::move(shownRows);
    };
    auto changed = [this](qsizetype first, qsizetype count) {
        if (count > 0)
            Q_EMIT dataChanged(index(int(first)), index(int(first + count - 1)));
    };
    if (newMiddle < oldMiddle) {
        // The surplus rows of the middle go first, while every row still shows its old record.
        beginRemoveRows({}, int(prefix + newMiddle), int(prefix + oldMiddle - 1));
        m_rows.remove(prefix + newMiddle, oldMiddle - newMiddle);
        endRemoveRows();
        adopt(std::move(rows));
        sameLists ? changed(prefix, newMiddle) : changed(0, newSize);
    } else if (newMiddle > oldMiddle) {
        // The rows there are take their new records, then the missing ones come in after them.
        const qsizetype from = prefix + oldMiddle;
        const qsizetype count = newMiddle - oldMiddle;
        QList<qsizetype> keptRows = rows;
        keptRows.remove(from, count);
        adopt(std::move(keptRows));
        sameLists ? changed(prefix, oldMiddle) : changed(0, oldSize);
        beginInsertRows({}, int(from), int(from + count - 1));
        m_rows = std::move(rows);
        endInsertRows();
    } else {
        adopt(std::move(rows));
        sameLists ? changed(prefix, newMiddle) : changed(0, newSize);
    }
    if (oldSize != newSize)
        Q_EMIT countChanged();
}
