#pragma once

#include "core/models/SourceAddresses.h"
#include "features/home/HomeState.h"
#include "features/home/MediaFileListModel.h"
#include "features/home/MediaGroupListModel.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <optional>

class LibraryStore;

// The library as QML reads it: one value per property, each with its own change signal sent only
// when that value changed, the two list models, and the view settings (tab, order, layout, search),
// which are never saved. Record values are converted for QML once per change, not per read.
class HomeViewState : public QObject {
    Q_OBJECT
public:
    HomeViewState(LibraryStore *store, const SourceAddresses &addresses, QObject *parent = nullptr);

    bool isLoading() const { return m_shown.isLoading(); }
    QString errorMessage() const { return m_shown.errorMessage().value_or(QString()); }
    int selectedTab() const { return m_shown.selectedTab(); }
    int sortOrder() const { return int(m_shown.sortOrder()); }
    int viewMode() const { return int(m_shown.viewMode()); }
    QString searchQuery() const { return m_shown.searchQuery(); }
    int allTabCount() const { return m_allTabCount; }
    int moviesTabCount() const { return m_moviesTabCount; }
    int tvTabCount() const { return m_tvTabCount; }
    // Each recent entry as a map of its JSON fields, newest first.
    QVariantList recentEntries() const;
    // The last opened file as a map of its JSON fields plus "displayName"; undefined when none.
    QVariant lastOpenedFile() const;
    // The last opened file's progress as a map of its JSON fields; undefined when none.
    QVariant lastProgress() const;
    MediaFileListModel *files() const { return m_files; }
    MediaGroupListModel *groups() const { return m_groups; }

    // Choosing a tab empties the search.
    void setTab(int tab);
    void setSortOrder(SortOrder order);
    void setViewMode(ViewMode mode);
    void setSearchQuery(const QString &text);
    // Numbers from QML; one that names no order or layout is ignored.
    void setSortOrderValue(int value);
    void setViewModeValue(int value);

Q_SIGNALS:
    void isLoadingChanged();
    void errorMessageChanged();
    void selectedTabChanged();
    void sortOrderChanged();
    void viewModeChanged();
    void searchQueryChanged();
    void allTabCountChanged();
    void moviesTabCountChanged();
    void tvTabCountChanged();
    void recentEntriesChanged();
    void lastOpenedFileChanged();
    void lastProgressChanged();

private:
    void show(const HomeState &state);

    QPointer<LibraryStore> m_store;
    HomeState m_shown;
    int m_allTabCount = 0;
    int m_moviesTabCount = 0;
    int m_tvTabCount = 0;
    MediaFileListModel *m_files;
    MediaGroupListModel *m_groups;
    // Filled on first read after a change.
    mutable std::optional<QVariantList> m_recentEntries;
    mutable std::optional<QVariant> m_lastOpenedFile;
    mutable std::optional<QVariant> m_lastProgress;
};
