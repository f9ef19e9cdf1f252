/*
 * Answers which rows of the library to show, from lower-cased keys taken once from the lists.
 * order() sorts positions by these keys and remembers the result for each sort order; fileRows()
 * and groupRows() then filter the sorted positions by query and tab. The results are positions, so
 * they only make sense with the lists the index was built from. The remembered orders are filled
 * inside const methods without a lock, so two threads must not ask for a new order at once.
 */
#include "features/home/LibraryIndex.h"

#include <algorithm>
#include <numeric>

LibraryIndex::LibraryIndex(const QList<MediaFile> &files, const QList<MediaGroup> &groups)
{
    m_files.reserve(files.size());
    for (const MediaFile &f : files)
        m_files.push_back({f.name.toLower(), f.title ? f.title->toLower() : QString(), f.addedAt.toMSecsSinceEpoch()});
    m_groups.reserve(groups.size());
    m_groupIsMovie.reserve(groups.size());
    for (const MediaGroup &g : groups) {
        m_groups.push_back({g.name.toLower(), QString(), g.addedAt.toMSecsSinceEpoch()});
        m_groupIsMovie.push_back(g.isMovie);
        m_movieGroupCount += g.isMovie ? 1 : 0;
    }
}

void LibraryIndex::sortRows(std::vector<qsizetype> &rows, const std::vector<Keys> &keys, SortOrder order)
{
    auto byName = [&keys](qsizetype a, qsizetype b) { return keys[a].name < keys[b].name; };
    switch (order) {
    case SortOrder::nameAZ:
        std::stable_sort(rows.begin(), rows.end(), byName);
        break;
    case SortOrder::nameZA:
        // The arguments are swapped rather than the result reversed, so equal names keep their
        // list order: the names b, a, b give rows 1, 0, 2 for nameAZ and 0, 2, 1 here.
        std::stable_sort(rows.begin(), rows.end(), [&byName](qsizetype a, qsizetype b) { return byName(b, a); });
        break;
    case SortOrder::dateNew:
        std::stable_sort(rows.begin(), rows.end(),
                         [&keys](qsizetype a, qsizetype b) { return keys[a].addedAt > keys[b].addedAt; });
        break;
    case SortOrder::dateOld:
        std::stable_sort(rows.begin(), rows.end(),
                         [&keys](qsizetype a, qsizetype b) { return keys[a].addedAt < keys[b].addedAt; });
        break;
    }
}

const std::vector<qsizetype> &LibraryIndex::order(const std::vector<Keys> &keys,
                                                  std::array<std::optional<std::vector<qsizetype>>, 4> &cache,
                                                  SortOrder sortOrder) const
{
    // The enum value is the slot number, so the sort orders must stay numbered 0 to 3; a fifth one
    // needs a larger array.
    auto &slot = cache[std::size_t(sortOrder)];
    if (!slot) {
        std::vector<qsizetype> rows(keys.size());
        std::iota(rows.begin(), rows.end(), qsizetype(0));
        sortRows(rows, keys, sortOrder);
        slot = std::move(rows);
    }
    return *slot;
}

void LibraryIndex::prepareOrder(SortOrder sortOrder) const
{
    order(m_files, m_fileOrders, sortOrder);
    order(m_groups, m_groupOrders, sortOrder);
}

QList<qsizetype> LibraryIndex::fileRows(SortOrder sortOrder, QStringView queryLower) const
{
    const std::vector<qsizetype> &sorted = order(m_files, m_fileOrders, sortOrder);
    QList<qsizetype> rows;
    rows.reserve(qsizetype(sorted.size()));
    for (qsizetype row : sorted) {
        const Keys &k = m_files[row];
        // The comparison is exact, so the caller must have lower-cased the query. A record without
        // a title has an empty key, which no query text matches.
        if (queryLower.isEmpty() || k.name.contains(queryLower) || k.title.contains(queryLower))
            rows.append(row);
    }
    return rows;
}

QList<qsizetype> LibraryIndex::groupRows(int tab, SortOrder sortOrder, QStringView queryLower) const
{
    if (tab < 0 || tab > 2)
        return {};
    const std::vector<qsizetype> &sorted = order(m_groups, m_groupOrders, sortOrder);
    QList<qsizetype> rows;
    rows.reserve(qsizetype(sorted.size()));
    for (qsizetype row : sorted) {
        if (tab == 1 && !m_groupIsMovie[row])
            continue;
        if (tab == 2 && m_groupIsMovie[row])
            continue;
        if (queryLower.isEmpty() || m_groups[row].name.contains(queryLower))
            rows.append(row);
    }
    return rows;
}
