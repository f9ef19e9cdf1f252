/*
 * Turns the states the store publishes into property signals and ready values for QML. On each
 * `published` signal, show() swaps in the new state, hands it to both list models, then compares
 * it with the previous one and signals what differs. The setters do not touch m_shown; they only
 * update the store, so a new value appears here once the store has published it. The three record
 * getters convert on first read and keep the result until show() drops it.
 */
#include "features/home/HomeViewState.h"

#include "features/home/LibraryStore.h"

namespace {

// Whether an optional record differs, by its stored form (records have no equality of their own).
template <typename Record>
bool differs(const std::optional<Record> &a, const std::optional<Record> &b)
{
    if (a.has_value() != b.has_value())
        return true;
    // Past the check above both are set or both are empty, so testing `a` alone is enough before
    // reading `b`.
    return a && a->toJsonString() != b->toJsonString();
}

bool differs(const QList<RecentEntry> &a, const QList<RecentEntry> &b)
{
    // Lists that share their storage are equal, which spares turning every entry into JSON when a
    // new state merely kept the old list.
    if (a.isSharedWith(b))
        return false;
    if (a.size() != b.size())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].toJsonString() != b[i].toJsonString())
            return true;
    }
    return false;
}

} // namespace

HomeViewState::HomeViewState(LibraryStore *store, const SourceAddresses &addresses, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_shown(store->state())
    , m_files(new MediaFileListModel(addresses, this))
    , m_groups(new MediaGroupListModel(addresses, this))
{
    // Filled directly and without signals: nobody can be connected to an object still being
    // constructed.
    m_allTabCount = m_shown.allTabCount();
    m_moviesTabCount = m_shown.moviesTabCount();
    m_tvTabCount = m_shown.tvTabCount();
    m_files->show(m_shown);
    m_groups->show(m_shown);
    connect(store, &LibraryStore::published, this, [this] {
        if (m_store)
            show(m_store->state());
    });
}

void HomeViewState::show(const HomeState &state)
{
    // The new state is in place before the first signal, so a handler that reads a property gets
    // the new value.
    const HomeState previous = std::exchange(m_shown, state);
    m_files->show(m_shown);
    m_groups->show(m_shown);

    auto update = [this](int &count, int value, void (HomeViewState::*changed)()) {
        if (count == value)
            return;
        count = value;
        Q_EMIT(this->*changed)();
    };
    // The counts depend on the lists alone, so a change of tab or search text skips the recount.
    if (!m_shown.sameListsAs(previous)) {
        update(m_allTabCount, m_shown.allTabCount(), &HomeViewState::allTabCountChanged);
        update(m_moviesTabCount, m_shown.moviesTabCount(), &HomeViewState::moviesTabCountChanged);
        update(m_tvTabCount, m_shown.tvTabCount(), &HomeViewState::tvTabCountChanged);
    }
    if (m_shown.isLoading() != previous.isLoading())
        Q_EMIT isLoadingChanged();
    if (m_shown.errorMessage() != previous.errorMessage())
        Q_EMIT errorMessageChanged();
    if (m_shown.selectedTab() != previous.selectedTab())
        Q_EMIT selectedTabChanged();
    if (m_shown.sortOrder() != previous.sortOrder())
        Q_EMIT sortOrderChanged();
    if (m_shown.viewMode() != previous.viewMode())
        Q_EMIT viewModeChanged();
    if (m_shown.searchQuery() != previous.searchQuery())
        Q_EMIT searchQueryChanged();
    if (differs(m_shown.recentEntries(), previous.recentEntries())) {
        // The kept conversion must go before the signal; a handler reading the property at once
        // would otherwise get the old list.
        m_recentEntries.reset();
        Q_EMIT recentEntriesChanged();
    }
    if (differs(m_shown.lastOpenedFile(), previous.lastOpenedFile())) {
        m_lastOpenedFile.reset();
        Q_EMIT lastOpenedFileChanged();
    }
    if (differs(m_shown.lastProgress(), previous.lastProgress())) {
        m_lastProgress.reset();
        Q_EMIT lastProgressChanged();
    }
}

QVariantList HomeViewState::recentEntries() const
{
    if (!m_recentEntries) {
        QVariantList list;
        for (const RecentEntry &e : m_shown.recentEntries())
            list.append(e.toJson().toVariantMap());
        m_recentEntries = std::move(list);
    }
    return *m_recentEntries;
}

QVariant HomeViewState::lastOpenedFile() const
{
    // An empty optional means "not converted yet"; one holding an invalid QVariant means
    // "converted, and there is no file".
    if (!m_lastOpenedFile) {
        QVariant value;
        if (const auto &file = m_shown.lastOpenedFile()) {
            QVariantMap map = file->toJson().toVariantMap();
            map.insert(QStringLiteral("displayName"), file->displayName());
            value = map;
        }
        m_lastOpenedFile = value;
    }
    return *m_lastOpenedFile;
}

QVariant HomeViewState::lastProgress() const
{
    if (!m_lastProgress) {
        QVariant value;
        if (const auto &progress = m_shown.lastProgress())
            value = progress->toJson().toVariantMap();
        m_lastProgress = value;
    }
    return *m_lastProgress;
}

void HomeViewState::setTab(int tab)
{
    // Both fields go in one update. QString() counts as a given value and empties the search,
    // whereas a field left out would be nullopt.
    if (m_store)
        m_store->update({.selectedTab = tab, .searchQuery = QString()});
}

void HomeViewState::setSortOrder(SortOrder order)
{
    if (m_store)
        m_store->update({.sortOrder = order});
}

void HomeViewState::setViewMode(ViewMode mode)
{
    if (m_store)
        m_store->update({.viewMode = mode});
}

void HomeViewState::setSearchQuery(const QString &text)
{
    if (m_store)
        m_store->update({.searchQuery = text});
}

void HomeViewState::setSortOrderValue(int value)
{
    // Checked before the cast, relying on the values being numbered from 0 without gaps: with
    // three of them, 0 to 2 pass while -1 and 3 are ignored.
    if (value >= 0 && value < int(enumValues<SortOrder>().size()))
        setSortOrder(SortOrder(value));
}

void HomeViewState::setViewModeValue(int value)
{
    if (value >= 0 && value < int(enumValues<ViewMode>().size()))
        setViewMode(ViewMode(value));
}
