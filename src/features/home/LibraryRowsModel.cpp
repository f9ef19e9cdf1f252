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
    const qsizetype reused = std::min(oldMiddle, newMiddle);

    auto commit = [&] {
        m_shownState = state;
        m_view = view;
        m_ids = std::move(ids);
        adopt(state, std::move(rows));
    };
    if (newMiddle < oldMiddle) {
        beginRemoveRows({}, int(prefix + reused), int(prefix + oldMiddle - 1));
        commit();
        endRemoveRows();
    } else if (newMiddle > oldMiddle) {
        beginInsertRows({}, int(prefix + reused), int(prefix + newMiddle - 1));
        commit();
        endInsertRows();
    } else {
        commit();
    }

    if (newSize > 0) {
        if (!sameLists) // records kept at the ends may have new content too
            Q_EMIT dataChanged(index(0), index(int(newSize - 1)));
        else if (reused > 0)
            Q_EMIT dataChanged(index(int(prefix)), index(int(prefix + reused - 1)));
    }
    if (oldSize != newSize)
        Q_EMIT countChanged();
}
