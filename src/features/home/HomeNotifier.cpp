#include "features/home/HomeNotifier.h"

#include "app/AppContainer.h"
#include "core/services/ServiceError.h"
#include "core/storage/PreferencesStore.h"
#include "core/utils/AsyncValue.h"
#include "features/home/LibraryStorage.h"
#include "features/home/LocalPathRebase.h"
#include "features/home/MediaFileListModel.h"
#include "features/home/MediaGroupListModel.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHome, "ciravo.home")

using namespace LibraryStorage;

namespace {
constexpr auto kPersistDelay = std::chrono::milliseconds(500);
constexpr int kMaxRecentEntries = 20;

QVariantMap toVariantMap(const QJsonObject &json)
{
    return json.toVariantMap();
}
} // namespace

// One started push. Pushes run one after another, in the order they were started, so that an
// older library can never overwrite a newer one in the cloud.
struct HomeNotifier::PushOperation {
    AsyncValueSignal finished;
    bool done = false;

    void finish()
    {
        done = true;
        Q_EMIT finished.settled();
    }
};

HomeNotifier::HomeNotifier(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_filesModel(new MediaFileListModel(m_deps.addresses, this))
    , m_groupsModel(new MediaGroupListModel(m_deps.addresses, this))
{
    m_persistTimer.setSingleShot(true);
    m_persistTimer.setInterval(kPersistDelay);
    connect(&m_persistTimer, &QTimer::timeout, this, &HomeNotifier::persistNow);
    m_filesModel->show(m_state);
    m_groupsModel->show(m_state);
}

HomeNotifier::~HomeNotifier() = default;

HomeNotifier *HomeNotifier::create(QQmlEngine *, QJSEngine *)
{
    auto *instance = AppContainer::current()->home();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void HomeNotifier::publish(const HomeState &state)
{
    if (m_disposed)
        return;
    m_state = state;
    m_filesModel->show(m_state);
    m_groupsModel->show(m_state);
    Q_EMIT stateChanged();
}

// --- loading ---------------------------------------------------------------------------------------

void HomeNotifier::init()
{
    // Loading again reads the store: changes still waiting for the delayed save go there first.
    if (m_persistTimer.isActive())
        persistNow();
    m_initialized = true;
    publish(m_state.copyWith({.isLoading = true}));
    QList<MediaFile> files;
    QList<MediaGroup> groups;
    try {
        PreferencesStore &prefs = *m_deps.preferences;
        const QString &docs = m_deps.documentsDir;
        Lists lists = readRebasedLists(prefs, docs);
        files = std::move(lists.files);
        groups = std::move(lists.groups);

        std::optional<MediaFile> lastOpened;
        std::optional<ReadingProgress> lastProgress;
        if (const auto text = prefs.getString(kLastOpenedFile)) {
            if (auto stored = MediaFile::fromJsonString(*text)) {
                const MediaFile rebased = LocalPathRebase::file(*stored, docs);
                lastOpened = rebased;
                for (const MediaFile &f : files) {
                    if (f.id == rebased.id) {
                        lastOpened = f;
                        break;
                    }
                }
                lastProgress = readProgress(*lastOpened);
            } else {
                qCWarning(lcHome).noquote() << "[HomeScreen] unreadable last opened file:" << stored.error();
            }
        }
        const QList<RecentEntry> recent = readRecentEntries(prefs);

        HomeState::Changes loaded{.movieFiles = files, .tvGroups = groups, .recentEntries = recent,
                                  .isLoading = false, .clearError = true};
        loaded.lastOpenedFile = lastOpened;
        loaded.lastProgress = lastProgress;
        loaded.clearLastOpened = !lastOpened;
        loaded.clearLastProgress = !lastProgress;
        publish(m_state.copyWith(loaded));
    } catch (const std::exception &e) {
        publish(m_state.copyWith({.isLoading = false, .errorMessage = QString::fromUtf8(e.what())}));
        return;
    }
    mergeCloudData(files, groups);
}

std::optional<ReadingProgress> HomeNotifier::readProgress(const MediaFile &file) const
{
    const auto text = m_deps.preferences->getString(kReadingProgressPrefix + file.name);
    if (!text)
        return std::nullopt;
    return ReadingProgress::fromJsonString(*text).toOptional();
}

QCoro::Task<> HomeNotifier::mergeCloudData(QList<MediaFile> loadedFiles, QList<MediaGroup> loadedGroups)
{
    if (m_isMerging)
        co_return;
    m_isMerging = true;
    QPointer<HomeNotifier> self(this);
    LibrarySync *sync = m_deps.sync;
    try {
        const bool signedIn = sync && co_await sync->isLoggedIn();
        std::optional<CloudLibrary> cloud;
        if (self && signedIn)
            cloud = co_await sync->pull();
        if (self && cloud) {
            if (m_deps.onCloudPulled)
                m_deps.onCloudPulled();
            // Records added while the pull ran count as known too, so that none appears twice.
            QSet<QString> knownFiles = idsOf(loadedFiles) + idsOf(m_state.movieFiles());
            QSet<QString> knownGroups = idsOf(loadedGroups) + idsOf(m_state.tvGroups());
            QList<MediaFile> files = withNewIds(cloud->files, knownFiles);
            QList<MediaGroup> groups = withNewIds(cloud->groups, knownGroups);
            for (MediaFile &f : files)
                f = LocalPathRebase::file(f, m_deps.documentsDir);
            for (MediaGroup &g : groups)
                g = LocalPathRebase::group(g, m_deps.documentsDir);
            if (!files.isEmpty() || !groups.isEmpty()) {
                qCInfo(lcHome).noquote() << "[HomeScreen] merged" << files.size() << "files and" << groups.size()
                                         << "groups from the cloud";
                publish(m_state.copyWith({.movieFiles = m_state.movieFiles() + files,
                                          .tvGroups = m_state.tvGroups() + groups}));
                schedulePersist();
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcHome).noquote() << "[HomeScreen] start-up merge failed:" << e.what();
    }
    if (!self)
        co_return;
    m_isMerging = false;
    Q_EMIT startupMergeFinished();
}

// --- saving and pushing ------------------------------------------------------------------------------

void HomeNotifier::schedulePersist()
{
    if (m_disposed)
        return;
    m_persistTimer.start(); // restarts a pending timer
}

void HomeNotifier::persistNow()
{
    m_persistTimer.stop();
    writeLists(*m_deps.preferences, m_state.movieFiles(), m_state.tvGroups());
    Q_EMIT saved();
}

void HomeNotifier::saveBeforeExit()
{
    if (m_persistTimer.isActive())
        persistNow();
}

void HomeNotifier::dispose()
{
    m_persistTimer.stop();
    m_disposed = true;
}

void HomeNotifier::setCloudPushError(const QString &error)
{
    if (error == m_cloudPushError)
        return;
    m_cloudPushError = error;
    Q_EMIT cloudPushErrorChanged();
}

void HomeNotifier::startPush()
{
    if (m_disposed || !m_deps.sync)
        return;
    auto op = std::make_shared<PushOperation>();
    auto previous = std::exchange(m_pendingPush, op);
    runPush(op, previous, m_state.movieFiles(), m_state.tvGroups());
}

QCoro::Task<> HomeNotifier::runPush(std::shared_ptr<PushOperation> op, std::shared_ptr<PushOperation> previous,
                                    QList<MediaFile> files, QList<MediaGroup> groups)
{
    QPointer<HomeNotifier> self(this);
    LibrarySync *sync = m_deps.sync;
    if (previous && !previous->done)
        co_await qCoro(&previous->finished, &AsyncValueSignal::settled);
    previous.reset();
    // A push started later carries a newer library; this one would only be overwritten by it.
    if (self && m_pendingPush == op) {
        const bool signedIn = co_await sync->isLoggedIn();
        PushResult result;
        if (signedIn && self)
            result = co_await sync->push(files, groups);
        // Signed out: a failure kept from before belonged to the account that is gone.
        if (self)
            setCloudPushError(result.failed() ? result.error : QString());
    }
    op->finish();
}

QCoro::Task<> HomeNotifier::waitForPendingPush()
{
    // Pushes finish in order, so the last one started finishes last.
    std::shared_ptr<PushOperation> last = m_pendingPush;
    if (last && !last->done)
        co_await qCoro(&last->finished, &AsyncValueSignal::settled);
}

// --- changes -------------------------------------------------------------------------------------

void HomeNotifier::addFiles(const QList<MediaFile> &files)
{
    const QList<MediaFile> added = withNewIds(files, idsOf(m_state.movieFiles()));
    if (!added.isEmpty())
        publish(m_state.copyWith({.movieFiles = m_state.movieFiles() + added}));
    schedulePersist();
    startPush();
}

void HomeNotifier::addGroups(const QList<MediaGroup> &groups)
{
    const QList<MediaGroup> added = withNewIds(groups, idsOf(m_state.tvGroups()));
    if (!added.isEmpty())
        publish(m_state.copyWith({.tvGroups = m_state.tvGroups() + added}));
    schedulePersist();
    startPush();
}

void HomeNotifier::addPost(const PostAddition &post)
{
    if (post.files.isEmpty())
        return;
    QList<MediaGroup> groups = m_state.tvGroups();
    qsizetype existing = -1;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (groups.at(i).sourceCode == post.code) {
            existing = i;
            break;
        }
    }
    if (existing < 0) {
        MediaGroup g;
        g.folderPath = QStringLiteral("post:") + post.code;
        g.id = MediaGroup::idFromPath(g.folderPath);
        g.name = post.title;
        g.serverKey = post.files.first().serverKey.value_or(QString());
        g.coverPath = post.cover;
        g.backdropPath = post.backdrop;
        g.description = post.description;
        g.genre = post.genre;
        g.info = post.info;
        g.artist = post.artist;
        g.publisher = post.publisher;
        g.isMovie = post.isMovie;
        g.year = post.year;
        g.rating = post.rating;
        g.totalEpisodes = post.totalEpisodes;
        g.addedAt = QDateTime::currentDateTime();
        g.episodeCount = int(post.files.size());
        g.preloadedEpisodes = post.files;
        g.sourceCode = post.code;
        groups.append(g);
    } else {
        const MediaGroup &old = groups.at(existing);
        const QList<MediaFile> current = old.preloadedEpisodes.value_or(QList<MediaFile>());
        const QList<MediaFile> added = withNewIds(post.files, idsOf(current));
        if (added.isEmpty())
            return;
        MediaGroup::Changes changes;
        changes.preloadedEpisodes = current + added;
        changes.episodeCount = int(current.size() + added.size());
        groups[existing] = old.copyWith(changes);
    }
    publish(m_state.copyWith({.tvGroups = groups}));
    schedulePersist();
    startPush();
}

void HomeNotifier::addRecentEntry(const RecentEntry &entry)
{
    QList<RecentEntry> entries{entry};
    for (const RecentEntry &e : m_state.recentEntries()) {
        if (e.input != entry.input && entries.size() < kMaxRecentEntries)
            entries.append(e);
    }
    publish(m_state.copyWith({.recentEntries = entries}));
    QStringList texts;
    for (const RecentEntry &e : entries)
        texts.append(e.toJsonString());
    m_deps.preferences->setStringList(kRecentEntries, texts);
}

void HomeNotifier::recordFileOpened(const MediaFile &file)
{
    MediaFile recorded = file;
    if (!file.coverPath) {
        const MediaGroup *found = nullptr;
        if (file.sourceCode) {
            for (const MediaGroup &g : m_state.tvGroups()) {
                if (g.sourceCode == file.sourceCode) {
                    found = &g;
                    break;
                }
            }
        }
        if (!found) {
            for (const MediaGroup &g : m_state.tvGroups()) {
                const auto &episodes = g.preloadedEpisodes;
                if (episodes && std::any_of(episodes->cbegin(), episodes->cend(),
                                            [&](const MediaFile &e) { return e.id == file.id; })) {
                    found = &g;
                    break;
                }
            }
        }
        if (found && found->coverPath)
            recorded = file.copyWith({.path = {}, .coverPath = found->coverPath, .sourceCode = {}});
    }
    const std::optional<ReadingProgress> progress = readProgress(recorded);
    m_deps.preferences->setString(kLastOpenedFile, recorded.toJsonString());
    HomeState::Changes changes{.lastOpenedFile = recorded, .clearLastProgress = !progress};
    changes.lastProgress = progress;
    publish(m_state.copyWith(changes));
}

void HomeNotifier::refreshLastProgress()
{
    if (!m_state.lastOpenedFile())
        return;
    if (const auto progress = readProgress(*m_state.lastOpenedFile()))
        publish(m_state.copyWith({.lastProgress = progress}));
}

void HomeNotifier::applyTmdbMeta(const MediaGroup &group)
{
    QList<MediaGroup> groups = m_state.tvGroups();
    qsizetype index = -1;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (groups.at(i).id == group.id) {
            index = i;
            break;
        }
    }
    std::optional<MediaFile> lastOpened = m_state.lastOpenedFile();
    bool lastOpenedChanged = false;
    if (lastOpened && group.coverPath) {
        const QString lastId = lastOpened->id;
        const bool concerns = lastId == group.id
            || (group.preloadedEpisodes
                && std::any_of(group.preloadedEpisodes->cbegin(), group.preloadedEpisodes->cend(),
                               [&](const MediaFile &e) { return e.id == lastId; }));
        if (concerns) {
            lastOpened = lastOpened->copyWith({.path = {}, .coverPath = group.coverPath, .sourceCode = {}});
            lastOpenedChanged = true;
        }
    }
    HomeState::Changes changes;
    if (index < 0) {
        QList<MediaFile> files;
        for (const MediaFile &f : m_state.movieFiles()) {
            if (f.id != group.id)
                files.append(f);
        }
        groups.append(group);
        changes.movieFiles = files;
    } else {
        groups[index] = group;
    }
    changes.tvGroups = groups;
    changes.lastOpenedFile = lastOpened;
    publish(m_state.copyWith(changes));
    if (lastOpenedChanged)
        m_deps.preferences->setString(kLastOpenedFile, lastOpened->toJsonString());
    schedulePersist();
    startPush();
}

void HomeNotifier::deleteFiles(const QList<MediaFile> &files)
{
    const QSet<QString> ids = idsOf(files);
    QList<MediaFile> kept;
    for (const MediaFile &f : m_state.movieFiles()) {
        if (!ids.contains(f.id))
            kept.append(f);
    }
    const bool clearsLastOpened = m_state.lastOpenedFile() && ids.contains(m_state.lastOpenedFile()->id);
    publish(m_state.copyWith({.movieFiles = kept, .clearLastOpened = clearsLastOpened,
                              .clearLastProgress = clearsLastOpened}));
    schedulePersist();
    if (clearsLastOpened) {
        m_deps.preferences->remove(kLastOpenedFile);
        m_deps.preferences->remove(kLastOpenedProgress);
    }
    for (const MediaFile &f : files)
        deleteLocalCopy(f);
    startPush();
}

void HomeNotifier::deleteLocalCopy(const MediaFile &file) const
{
    if (file.path.startsWith(QLatin1String("http")))
        return;
    const QFileInfo info(file.path);
    if (!info.isFile())
        return;
    // Only the program's own copies of local imports are deleted. A path that came from the cloud
    // (or any other device) and names a file elsewhere is left on the disk.
    const QString library = QFileInfo(m_deps.documentsDir + QLatin1Char('/') + kLibraryFolderName).canonicalFilePath();
    const QString target = info.canonicalFilePath();
    if (library.isEmpty() || !target.startsWith(library + QLatin1Char('/'))) {
        qCInfo(lcHome).noquote() << "[Ciravo] kept" << file.name << "on disk: it is outside the library folder";
        return;
    }
    QFile disk(target);
    if (!disk.remove())
        qCWarning(lcHome).noquote() << "[Ciravo] delete disk failed for " + file.name + ": " + disk.errorString();
}

void HomeNotifier::deleteGroups(const QList<MediaGroup> &groups)
{
    const QSet<QString> ids = idsOf(groups);
    QList<MediaGroup> kept;
    for (const MediaGroup &g : m_state.tvGroups()) {
        if (!ids.contains(g.id))
            kept.append(g);
    }
    publish(m_state.copyWith({.tvGroups = kept}));
    schedulePersist();
    startPush();
}

HomeNotifier::MergeCount HomeNotifier::appendMissing(const QList<MediaFile> &files, const QList<MediaGroup> &groups)
{
    const QList<MediaFile> newFiles = withNewIds(files, idsOf(m_state.movieFiles()));
    const QList<MediaGroup> newGroups = withNewIds(groups, idsOf(m_state.tvGroups()));
    if (!newFiles.isEmpty() || !newGroups.isEmpty()) {
        publish(m_state.copyWith({.movieFiles = m_state.movieFiles() + newFiles,
                                  .tvGroups = m_state.tvGroups() + newGroups}));
    }
    return {int(newFiles.size()), int(newGroups.size())};
}

QCoro::Task<> HomeNotifier::mergeFromCloud()
{
    if (m_isMerging)
        co_return;
    m_isMerging = true;
    QPointer<HomeNotifier> self(this);
    LibrarySync *sync = m_deps.sync;
    auto clearFlag = qScopeGuard([self] {
        if (self)
            self->m_isMerging = false;
    });
    co_await waitForPendingPush();
    if (!self || !sync)
        co_return;
    const std::optional<CloudLibrary> cloud = co_await sync->pull();
    if (!self || !cloud)
        co_return;
    if (m_deps.onCloudPulled)
        m_deps.onCloudPulled();
    const MergeCount added = appendMissing(cloud->files, cloud->groups);
    if (added.files == 0 && added.groups == 0)
        co_return;
    qCInfo(lcHome).noquote() << "[HomeScreen] merged" << added.files << "files and" << added.groups
                             << "groups from the cloud after sign-in";
    persistNow();
    startPush();
}

QCoro::Task<> HomeNotifier::syncFromCloud()
{
    QPointer<HomeNotifier> self(this);
    LibrarySync *sync = m_deps.sync;
    co_await waitForPendingPush();
    if (!self || !sync)
        co_return;
    if (!m_cloudPushError.isEmpty()) {
        // The cloud copy lacks what the failed push carried; replacing the library by it would lose
        // that without a word.
        qCWarning(lcHome).noquote() << "[HomeScreen] sync from the cloud refused: the last push failed -" << m_cloudPushError;
        throw ServiceError(QStringLiteral("Dữ liệu trên cloud cũ hơn thư viện trên máy này vì lần đồng bộ lên gần nhất "
                                          "thất bại (%1). Thư viện trên máy được giữ nguyên.")
                               .arg(m_cloudPushError));
    }
    const std::optional<CloudLibrary> cloud = co_await sync->pull();
    if (!self || !cloud)
        co_return;
    if (m_deps.onCloudPulled)
        m_deps.onCloudPulled();
    publish(m_state.copyWith({.movieFiles = cloud->files, .tvGroups = cloud->groups, .clearLastOpened = true,
                              .clearLastProgress = true}));
    persistNow();
}

void HomeNotifier::startMergeFromCloud()
{
    [](QPointer<HomeNotifier> self) -> QCoro::Task<> {
        try {
            co_await self->mergeFromCloud();
        } catch (const std::exception &e) {
            qCWarning(lcHome).noquote() << "[HomeScreen] merge from the cloud failed:" << e.what();
        }
    }(this);
}

void HomeNotifier::startSyncFromCloud()
{
    [](QPointer<HomeNotifier> self) -> QCoro::Task<> {
        try {
            co_await self->syncFromCloud();
        } catch (const std::exception &e) {
            qCWarning(lcHome).noquote() << "[HomeScreen] sync from the cloud failed:" << e.what();
        }
    }(this);
}

HomeNotifier::MergeCount HomeNotifier::importLibrary(const QList<MediaFile> &files, const QList<MediaGroup> &groups)
{
    if (!m_initialized)
        init();
    const MergeCount added = appendMissing(files, groups);
    if (added.files > 0 || added.groups > 0) {
        persistNow();
        startPush();
    }
    return added;
}

void HomeNotifier::clearHistory()
{
    publish(m_state.copyWith({.recentEntries = QList<RecentEntry>()}));
    m_deps.preferences->remove(kRecentEntries);
}

void HomeNotifier::clearCache()
{
    m_deps.preferences->removeIf(&isLibraryKey);
    if (!m_deps.documentsDir.isEmpty()) {
        QDir folder(m_deps.documentsDir + QLatin1Char('/') + kLibraryFolderName);
        if (folder.exists() && !folder.removeRecursively())
            qCWarning(lcHome).noquote() << "[HomeScreen] could not delete every file of" << folder.path();
    }
    m_persistTimer.stop();
    setCloudPushError({});
    publish(HomeState());
}

// --- view ----------------------------------------------------------------------------------------

void HomeNotifier::setTab(int tab)
{
    publish(m_state.copyWith({.selectedTab = tab, .searchQuery = QString()}));
}

void HomeNotifier::setSortOrder(SortOrder order)
{
    publish(m_state.copyWith({.sortOrder = order}));
}

void HomeNotifier::setViewMode(ViewMode mode)
{
    publish(m_state.copyWith({.viewMode = mode}));
}

void HomeNotifier::setSearchQuery(const QString &text)
{
    publish(m_state.copyWith({.searchQuery = text}));
}

void HomeNotifier::setSortOrderValue(int value)
{
    if (value >= 0 && value < int(enumValues<SortOrder>().size()))
        setSortOrder(SortOrder(value));
}

void HomeNotifier::setViewModeValue(int value)
{
    if (value >= 0 && value < int(enumValues<ViewMode>().size()))
        setViewMode(ViewMode(value));
}

QVariantList HomeNotifier::recentEntriesValue() const
{
    QVariantList list;
    for (const RecentEntry &e : m_state.recentEntries())
        list.append(toVariantMap(e.toJson()));
    return list;
}

QVariant HomeNotifier::lastOpenedFileValue() const
{
    const auto &file = m_state.lastOpenedFile();
    if (!file)
        return {};
    QVariantMap map = toVariantMap(file->toJson());
    map.insert(QStringLiteral("displayName"), file->displayName());
    return map;
}

QVariant HomeNotifier::lastProgressValue() const
{
    const auto &progress = m_state.lastProgress();
    if (!progress)
        return {};
    return toVariantMap(progress->toJson());
}
