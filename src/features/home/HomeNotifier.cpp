/*
 * Routes each call to one of three parts built around a single LibraryStore: the store keeps the
 * lists, the cloud part pushes and merges them, and the view part turns them into values for QML.
 * An edit of the lists goes to the store first and only then starts a push, so the push finds the
 * edit already made. Changes come back the other way, as signals of the parts passed on as this
 * object's own. Loading comes before the first merge, and a coroutine that needs a part after
 * waiting checks first that this object still exists.
 */
#include "features/home/HomeNotifier.h"

#include "features/home/HomeViewState.h"
#include "features/home/LibraryCloudSync.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHome, "ciravo.home")

HomeNotifier::HomeNotifier(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_store(new LibraryStore(dependencies.library, dependencies.documentsDir, this))
    , m_cloud(new LibraryCloudSync(m_store, dependencies.sync, std::move(dependencies.onCloudPulled),
                                   dependencies.preferences, this))
    , m_view(new HomeViewState(m_store, dependencies.addresses, this))
{
    // The view takes each new state first, so that QML sees it whole when stateChanged arrives.
    connect(m_store, &LibraryStore::published, this, &HomeNotifier::stateChanged);
    // The parts' signals are passed on signal to signal, so a QML binding on this object follows
    // the part that owns the value. A new property of the view needs its own line here, or
    // bindings to it keep their old value.
    connect(m_store, &LibraryStore::saved, this, &HomeNotifier::saved);
    connect(m_cloud, &LibraryCloudSync::pushErrorChanged, this, &HomeNotifier::cloudPushErrorChanged);
    connect(m_cloud, &LibraryCloudSync::mergeAfterLoadingFinished, this, &HomeNotifier::startupMergeFinished);
    connect(m_view, &HomeViewState::isLoadingChanged, this, &HomeNotifier::isLoadingChanged);
    connect(m_view, &HomeViewState::errorMessageChanged, this, &HomeNotifier::errorMessageChanged);
    connect(m_view, &HomeViewState::selectedTabChanged, this, &HomeNotifier::selectedTabChanged);
    connect(m_view, &HomeViewState::sortOrderChanged, this, &HomeNotifier::sortOrderChanged);
    connect(m_view, &HomeViewState::viewModeChanged, this, &HomeNotifier::viewModeChanged);
    connect(m_view, &HomeViewState::searchQueryChanged, this, &HomeNotifier::searchQueryChanged);
    connect(m_view, &HomeViewState::allTabCountChanged, this, &HomeNotifier::allTabCountChanged);
    connect(m_view, &HomeViewState::moviesTabCountChanged, this, &HomeNotifier::moviesTabCountChanged);
    connect(m_view, &HomeViewState::tvTabCountChanged, this, &HomeNotifier::tvTabCountChanged);
    connect(m_view, &HomeViewState::recentEntriesChanged, this, &HomeNotifier::recentEntriesChanged);
    connect(m_view, &HomeViewState::lastOpenedFileChanged, this, &HomeNotifier::lastOpenedFileChanged);
    connect(m_view, &HomeViewState::lastProgressChanged, this, &HomeNotifier::lastProgressChanged);
}

// The three parts are QObject children of this object, so Qt deletes them and nothing is left to
// free here.
HomeNotifier::~HomeNotifier() = default;

const HomeState &HomeNotifier::state() const
{
    return m_store->state();
}

bool HomeNotifier::isInitialized() const
{
    return m_store->isInitialized();
}

QCoro::Task<> HomeNotifier::whenLoaded()
{
    return m_store->whenLoaded();
}

// --- loading and saving --------------------------------------------------------------------------

void HomeNotifier::init()
{
    // The returned task can be dropped: a QCoro task starts running when it is called and goes on
    // without anyone holding it.
    initInBackground();
}

QCoro::Task<> HomeNotifier::initInBackground()
{
    // This object can be destroyed during the wait; the QPointer is null then, and m_cloud is not
    // touched.
    QPointer<HomeNotifier> self(this);
    // Without a value no merge is started. With one, the merge takes over the loaded lists and is
    // not awaited, so this task can finish before the merge does.
    std::optional<LibraryStorage::Lists> loaded = co_await m_store->loadInBackground();
    if (self && loaded)
        m_cloud->mergeAfterLoading(std::move(loaded->files), std::move(loaded->groups));
}

void HomeNotifier::saveBeforeExit()
{
    m_store->saveBeforeExit();
}

void HomeNotifier::dispose()
{
    m_store->dispose();
    m_cloud->dispose();
}

// --- changes: each change of the lists by the user is pushed ---------------------------------------

void HomeNotifier::addFiles(const QList<MediaFile> &files)
{
    m_store->addFiles(files);
    m_cloud->startPush();
}

void HomeNotifier::addGroups(const QList<MediaGroup> &groups)
{
    m_store->addGroups(groups);
    m_cloud->startPush();
}

void HomeNotifier::addSeriesEpisodes(const QList<MediaGroup> &series)
{
    m_store->addSeriesEpisodes(series);
    m_cloud->startPush();
}

void HomeNotifier::addPost(const PostAddition &post)
{
    // The store's answer decides here: on false no push is started, while the other additions push
    // every time.
    if (m_store->addPost(post))
        m_cloud->startPush();
}

void HomeNotifier::applyTmdbMeta(const MediaGroup &group)
{
    m_store->applyTmdbMeta(group);
    m_cloud->startPush();
}

void HomeNotifier::deleteFiles(const QList<MediaFile> &files)
{
    m_store->deleteFiles(files);
    m_cloud->startPush();
}

void HomeNotifier::deleteGroups(const QList<MediaGroup> &groups)
{
    m_store->deleteGroups(groups);
    m_cloud->startPush();
}

// This method and the three after it go to the store alone: recent inputs, the opened file,
// progress and history start no push here.
void HomeNotifier::addRecentEntry(const RecentEntry &entry)
{
    m_store->addRecentEntry(entry);
}

void HomeNotifier::recordFileOpened(const MediaFile &file)
{
    m_store->recordFileOpened(file);
}

void HomeNotifier::refreshLastProgress()
{
    m_store->refreshLastProgress();
}

void HomeNotifier::clearHistory()
{
    m_store->clearHistory();
}

void HomeNotifier::syncPush()
{
    m_cloud->startPush();
}

void HomeNotifier::clearCache()
{
    m_store->clearCache();
    // Unlike a deletion, clearing starts no push of its own; it only drops the error left by an
    // earlier one.
    m_cloud->clearPushError();
}

// The lists are taken by value because the coroutine can suspend before it uses them, when the
// caller's own lists may be gone.
QCoro::Task<HomeNotifier::MergeCount> HomeNotifier::importLibrary(QList<MediaFile> files, QList<MediaGroup> groups)
{
    QPointer<HomeNotifier> self(this);
    // The merge compares ids with the library, so the library has to be loaded first. A store that
    // is already initialized is not loaded again; only a load still under way is waited for.
    if (!m_store->isInitialized())
        co_await initInBackground();
    else
        co_await m_store->whenLoaded();
    if (!self)
        co_return MergeCount{};
    const MergeCount added = m_cloud->mergeIn(files, groups);
    // After this wait only the local count is used and no member, so self needs no second check.
    co_await m_store->whenWritten();
    co_return added;
}

// --- the cloud copy --------------------------------------------------------------------------------

QCoro::Task<> HomeNotifier::mergeFromCloud()
{
    return m_cloud->mergeFromCloud();
}

QCoro::Task<> HomeNotifier::syncFromCloud()
{
    return m_cloud->syncFromCloud();
}

QCoro::Task<> HomeNotifier::waitForPendingPush()
{
    return m_cloud->waitForPendingPush();
}

void HomeNotifier::startMergeFromCloud()
{
    // The pointer is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures would die with the lambda object at the end of this
    // statement.
    [](QPointer<HomeNotifier> self) -> QCoro::Task<> {
        try {
            // The task runs at once up to its first wait, so self is still valid here; it is not
            // used again afterwards.
            co_await self->mergeFromCloud();
        } catch (const std::exception &e) {
            // Nobody awaits this task, so a failure ends here in the log. Callers that must react
            // to it await mergeFromCloud themselves.
            qCWarning(lcHome).noquote() << "[HomeScreen] merge from the cloud failed:" << e.what();
        }
    }(this);
}

void HomeNotifier::startSyncFromCloud()
{
    // Built like startMergeFromCloud, with the same reason for passing the pointer as a parameter.
    [](QPointer<HomeNotifier> self) -> QCoro::Task<> {
        try {
            co_await self->syncFromCloud();
        } catch (const std::exception &e) {
            qCWarning(lcHome).noquote() << "[HomeScreen] sync from the cloud failed:" << e.what();
        }
    }(this);
}

QString HomeNotifier::cloudPushError() const
{
    return m_cloud->pushError();
}

// --- view ----------------------------------------------------------------------------------------

void HomeNotifier::setTab(int tab)
{
    m_view->setTab(tab);
}

void HomeNotifier::setSortOrder(SortOrder order)
{
    m_view->setSortOrder(order);
}

void HomeNotifier::setViewMode(ViewMode mode)
{
    m_view->setViewMode(mode);
}

void HomeNotifier::setSearchQuery(const QString &text)
{
    m_view->setSearchQuery(text);
}

void HomeNotifier::setSortOrderValue(int value)
{
    m_view->setSortOrderValue(value);
}

void HomeNotifier::setViewModeValue(int value)
{
    m_view->setViewModeValue(value);
}

// These getters ask the view rather than state(), so a value read on a change signal comes from
// the same part that sent the signal.
MediaFileListModel *HomeNotifier::filesModel() const { return m_view->files(); }
MediaGroupListModel *HomeNotifier::groupsModel() const { return m_view->groups(); }
bool HomeNotifier::isLoading() const { return m_view->isLoading(); }
QString HomeNotifier::errorMessage() const { return m_view->errorMessage(); }
int HomeNotifier::selectedTab() const { return m_view->selectedTab(); }
int HomeNotifier::sortOrderValue() const { return m_view->sortOrder(); }
int HomeNotifier::viewModeValue() const { return m_view->viewMode(); }
QString HomeNotifier::searchQuery() const { return m_view->searchQuery(); }
int HomeNotifier::allTabCount() const { return m_view->allTabCount(); }
int HomeNotifier::moviesTabCount() const { return m_view->moviesTabCount(); }
int HomeNotifier::tvTabCount() const { return m_view->tvTabCount(); }
QVariantList HomeNotifier::recentEntriesValue() const { return m_view->recentEntries(); }
QVariant HomeNotifier::lastOpenedFileValue() const { return m_view->lastOpenedFile(); }
QVariant HomeNotifier::lastProgressValue() const { return m_view->lastProgress(); }
