#include "features/home/LibraryStore.h"

#include "core/storage/PreferencesStore.h"
#include "core/utils/InBackground.h"
#include "features/home/LibraryIndex.h"
#include "features/home/LocalPathRebase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <variant>

Q_LOGGING_CATEGORY(lcLibrary, "ciravo.home")

using namespace LibraryStorage;

namespace {
constexpr auto kPersistDelay = std::chrono::milliseconds(500);
constexpr int kMaxRecentEntries = 20;
} // namespace

LibraryStore::LibraryStore(PreferencesStore *preferences, QString documentsDir, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_documentsDir(std::move(documentsDir))
{
    m_persistTimer.setSingleShot(true);
    m_persistTimer.setInterval(kPersistDelay);
    connect(&m_persistTimer, &QTimer::timeout, this, &LibraryStore::persistNow);
}

void LibraryStore::publish(const HomeState &state)
{
    if (m_disposed)
        return;
    const HomeState previous = std::exchange(m_state, state);
    Q_EMIT published(previous);
}

void LibraryStore::update(const HomeState::Changes &changes)
{
    publish(m_state.copyWith(changes));
}

// --- loading ---------------------------------------------------------------------------------------

void LibraryStore::beginLoading()
{
    // Loading again reads the store: changes still waiting for the delayed save go there first.
    if (m_persistTimer.isActive())
        persistNow();
    m_initialized = true;
    publish(m_state.copyWith({.isLoading = true}));
}

std::optional<Lists> LibraryStore::load()
{
    beginLoading();
    try {
        const Lists lists = readRebasedLists(*m_preferences, m_documentsDir);
        finishLoading(lists);
        return lists;
    } catch (const std::exception &e) {
        publish(m_state.copyWith({.isLoading = false, .errorMessage = QString::fromUtf8(e.what())}));
        return std::nullopt;
    }
}

QCoro::Task<std::optional<Lists>> LibraryStore::loadInBackground()
{
    beginLoading();
    QPointer<LibraryStore> self(this);
    const StoredTexts texts = readTexts(*m_preferences);
    const QString docs = m_documentsDir;
    const SortOrder order = m_state.sortOrder();
    struct Parsed {
        Lists lists;
        std::shared_ptr<const LibraryIndex> index;
    };
    // The keys and the first view's order are made here too, so that the first frame of the
    // library does not sort it on the interface thread.
    auto parse = [texts, docs, order]() -> std::variant<Parsed, QString> {
        try {
            // The index's keys are carved from the pools readied for the records too.
            ThreadHeapReservation heap;
            Lists lists = parseRebasedLists(texts, docs, &heap);
            auto index = std::make_shared<const LibraryIndex>(lists.files, lists.groups);
            index->prepareOrder(order);
            return Parsed{std::move(lists), std::move(index)};
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    };
    std::variant<Parsed, QString> parsed = co_await inBackground(parse);
    if (!self || m_disposed)
        co_return std::nullopt;
    if (const QString *error = std::get_if<QString>(&parsed)) {
        publish(m_state.copyWith({.isLoading = false, .errorMessage = *error}));
        co_return std::nullopt;
    }
    auto [lists, index] = std::get<Parsed>(std::move(parsed));
    // Whatever arrived while the records were parsed stays, after them (and the keys are made anew).
    const QList<MediaFile> newFiles = withNewIds(m_state.movieFiles(), lists.files);
    const QList<MediaGroup> newGroups = withNewIds(m_state.tvGroups(), lists.groups);
    if (!newFiles.isEmpty() || !newGroups.isEmpty())
        index.reset();
    lists.files += newFiles;
    lists.groups += newGroups;
    finishLoading(lists, std::move(index));
    co_return lists;
}

void LibraryStore::finishLoading(const Lists &lists, std::shared_ptr<const LibraryIndex> index)
{
    PreferencesStore &prefs = *m_preferences;
    const QString &docs = m_documentsDir;
    std::optional<MediaFile> lastOpened;
    std::optional<ReadingProgress> lastProgress;
    if (const auto text = prefs.getString(kLastOpenedFile)) {
        if (auto stored = MediaFile::fromJsonString(*text)) {
            const MediaFile rebased = LocalPathRebase::file(*stored, docs);
            lastOpened = rebased;
            for (const MediaFile &f : lists.files) {
                if (f.id == rebased.id) {
                    lastOpened = f;
                    break;
                }
            }
            lastProgress = readProgress(*lastOpened);
        } else {
            qCWarning(lcLibrary).noquote() << "[HomeScreen] unreadable last opened file:" << stored.error();
        }
    }
    const QList<RecentEntry> recent = readRecentEntries(prefs);

    HomeState::Changes loaded{.movieFiles = lists.files, .tvGroups = lists.groups, .index = std::move(index),
                              .recentEntries = recent, .isLoading = false, .clearError = true};
    loaded.lastOpenedFile = lastOpened;
    loaded.lastProgress = lastProgress;
    loaded.clearLastOpened = !lastOpened;
    loaded.clearLastProgress = !lastProgress;
    publish(m_state.copyWith(loaded));
}

std::optional<ReadingProgress> LibraryStore::readProgress(const MediaFile &file) const
{
    const auto text = m_preferences->getString(kReadingProgressPrefix + file.name);
    if (!text)
        return std::nullopt;
    return ReadingProgress::fromJsonString(*text).toOptional();
}

// --- saving --------------------------------------------------------------------------------------

void LibraryStore::schedulePersist()
{
    if (m_disposed)
        return;
    m_persistTimer.start(); // restarts a pending timer
}

void LibraryStore::persistNow()
{
    m_persistTimer.stop();
    writeLists(*m_preferences, m_state.movieFiles(), m_state.tvGroups());
    Q_EMIT saved();
}

void LibraryStore::saveBeforeExit()
{
    if (m_persistTimer.isActive())
        persistNow();
}

void LibraryStore::dispose()
{
    m_persistTimer.stop();
    m_disposed = true;
}

// --- changes -------------------------------------------------------------------------------------

void LibraryStore::addFiles(const QList<MediaFile> &files)
{
    const QList<MediaFile> added = withNewIds(files, m_state.movieFiles());
    if (!added.isEmpty())
        publish(m_state.copyWith({.movieFiles = m_state.movieFiles() + added}));
    schedulePersist();
}

void LibraryStore::addGroups(const QList<MediaGroup> &groups)
{
    const QList<MediaGroup> added = withNewIds(groups, m_state.tvGroups());
    if (!added.isEmpty())
        publish(m_state.copyWith({.tvGroups = m_state.tvGroups() + added}));
    schedulePersist();
}

namespace {

// The group with the episodes it lacks of `files` appended, or none when it lacks none.
std::optional<MediaGroup> withMoreEpisodes(const MediaGroup &group, const QList<MediaFile> &files)
{
    const QList<MediaFile> current = group.preloadedEpisodes.value_or(QList<MediaFile>());
    const QList<MediaFile> added = withNewIds(files, current);
    if (added.isEmpty())
        return std::nullopt;
    MediaGroup::Changes changes;
    changes.preloadedEpisodes = current + added;
    changes.episodeCount = int(current.size() + added.size());
    return group.copyWith(changes);
}

} // namespace

void LibraryStore::addSeriesEpisodes(const QList<MediaGroup> &series)
{
    QList<MediaGroup> groups = m_state.tvGroups();
    bool changed = false;
    for (const MediaGroup &one : series) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < groups.size() && at < 0; ++i) {
            if (groups.at(i).id == one.id)
                at = i;
        }
        if (at < 0) {
            groups.append(one);
            changed = true;
        } else if (auto longer = withMoreEpisodes(groups.at(at), one.preloadedEpisodes.value_or(QList<MediaFile>()))) {
            groups[at] = std::move(*longer);
            changed = true;
        }
    }
    if (changed)
        publish(m_state.copyWith({.tvGroups = groups}));
    schedulePersist();
}

bool LibraryStore::addPost(const PostAddition &post)
{
    if (post.files.isEmpty())
        return false;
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
        auto longer = withMoreEpisodes(groups.at(existing), post.files);
        if (!longer)
            return false;
        groups[existing] = std::move(*longer);
    }
    publish(m_state.copyWith({.tvGroups = groups}));
    schedulePersist();
    return true;
}

void LibraryStore::addRecentEntry(const RecentEntry &entry)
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
    m_preferences->setStringList(kRecentEntries, texts);
}

void LibraryStore::recordFileOpened(const MediaFile &file)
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
    m_preferences->setString(kLastOpenedFile, recorded.toJsonString());
    HomeState::Changes changes{.lastOpenedFile = recorded, .clearLastProgress = !progress};
    changes.lastProgress = progress;
    publish(m_state.copyWith(changes));
}

void LibraryStore::refreshLastProgress()
{
    if (!m_state.lastOpenedFile())
        return;
    if (const auto progress = readProgress(*m_state.lastOpenedFile()))
        publish(m_state.copyWith({.lastProgress = progress}));
}

void LibraryStore::applyTmdbMeta(const MediaGroup &group)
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
        m_preferences->setString(kLastOpenedFile, lastOpened->toJsonString());
    schedulePersist();
}

void LibraryStore::deleteFiles(const QList<MediaFile> &files)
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
        m_preferences->remove(kLastOpenedFile);
        m_preferences->remove(kLastOpenedProgress);
    }
    for (const MediaFile &f : files)
        deleteLocalCopy(f);
}

void LibraryStore::deleteLocalCopy(const MediaFile &file) const
{
    if (file.path.startsWith(QLatin1String("http")))
        return;
    const QFileInfo info(file.path);
    if (!info.isFile())
        return;
    // Only the program's own copies of local imports are deleted. A path that came from the cloud
    // (or any other device) and names a file elsewhere is left on the disk.
    const QString library = QFileInfo(m_documentsDir + QLatin1Char('/') + kLibraryFolderName).canonicalFilePath();
    const QString target = info.canonicalFilePath();
    if (library.isEmpty() || !target.startsWith(library + QLatin1Char('/'))) {
        qCInfo(lcLibrary).noquote() << "[Ciravo] kept" << file.name << "on disk: it is outside the library folder";
        return;
    }
    QFile disk(target);
    if (!disk.remove())
        qCWarning(lcLibrary).noquote() << "[Ciravo] delete disk failed for " + file.name + ": " + disk.errorString();
}

void LibraryStore::deleteGroups(const QList<MediaGroup> &groups)
{
    const QSet<QString> ids = idsOf(groups);
    QList<MediaGroup> kept;
    for (const MediaGroup &g : m_state.tvGroups()) {
        if (!ids.contains(g.id))
            kept.append(g);
    }
    publish(m_state.copyWith({.tvGroups = kept}));
    schedulePersist();
}

LibraryMergeCount LibraryStore::appendMissing(const QList<MediaFile> &files, const QList<MediaGroup> &groups,
                                             const QSet<QString> &alsoKnownFiles, const QSet<QString> &alsoKnownGroups)
{
    const QList<MediaFile> newFiles = withNewIds(files, idsOf(m_state.movieFiles()) + alsoKnownFiles);
    const QList<MediaGroup> newGroups = withNewIds(groups, idsOf(m_state.tvGroups()) + alsoKnownGroups);
    if (!newFiles.isEmpty() || !newGroups.isEmpty()) {
        publish(m_state.copyWith({.movieFiles = m_state.movieFiles() + newFiles,
                                  .tvGroups = m_state.tvGroups() + newGroups}));
    }
    return {int(newFiles.size()), int(newGroups.size())};
}

void LibraryStore::replaceLists(const QList<MediaFile> &files, const QList<MediaGroup> &groups)
{
    publish(m_state.copyWith({.movieFiles = files, .tvGroups = groups, .clearLastOpened = true,
                              .clearLastProgress = true}));
}

void LibraryStore::clearHistory()
{
    publish(m_state.copyWith({.recentEntries = QList<RecentEntry>()}));
    m_preferences->remove(kRecentEntries);
}

void LibraryStore::clearCache()
{
    m_preferences->removeIf(&isLibraryKey);
    if (!m_documentsDir.isEmpty()) {
        QDir folder(m_documentsDir + QLatin1Char('/') + kLibraryFolderName);
        if (folder.exists() && !folder.removeRecursively())
            qCWarning(lcLibrary).noquote() << "[HomeScreen] could not delete every file of" << folder.path();
    }
    m_persistTimer.stop();
    publish(HomeState());
}
