#pragma once

#include "core/models/MediaEnums.h"
#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

// Search and sort keys of one version of the library lists, so that a search keystroke or a change of
// tab or order does not lower-case and sort every record again. Built once per version of the lists
// and shared by every state that holds that version; the sorted orders are made on first use.
class LibraryIndex {
public:
    LibraryIndex(const QList<MediaFile> &files, const QList<MediaGroup> &groups);

    // Positions in the file list of the films shown: sorted by `order`, and when `queryLower` is not
    // empty only those whose lower-cased name or title contains it.
    QList<qsizetype> fileRows(SortOrder order, QStringView queryLower) const;
    // Positions in the group list for a tab (0 all, 1 films, 2 series, any other none).
    QList<qsizetype> groupRows(int tab, SortOrder order, QStringView queryLower) const;

    int movieGroupCount() const { return m_movieGroupCount; }

    // Sorts both lists by `order` now rather than on first use (on a loading thread, for the first view).
    void prepareOrder(SortOrder order) const;

private:
    struct Keys {
        QString name;  // lower case
        QString title; // lower case; empty when the record has none
        qint64 addedAt = 0;
    };
    static void sortRows(std::vector<qsizetype> &rows, const std::vector<Keys> &keys, SortOrder order);
    const std::vector<qsizetype> &order(std::vector<Keys> const &keys,
                                        std::array<std::optional<std::vector<qsizetype>>, 4> &cache,
                                        SortOrder order) const;

    std::vector<Keys> m_files;
    std::vector<Keys> m_groups;
    std::vector<bool> m_groupIsMovie;
    int m_movieGroupCount = 0;
    mutable std::array<std::optional<std::vector<qsizetype>>, 4> m_fileOrders;
    mutable std::array<std::optional<std::vector<qsizetype>>, 4> m_groupOrders;
};
