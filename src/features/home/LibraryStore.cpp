/*
 * Holds the library's state in memory and mirrors it into a database on the library thread. A
 * change to the lists publishes a new state and queues, through keep(), a function that repeats
 * the change on the database; persistNow() hands the queue over once changes have paused. The last
 * opened file and the recent entries are posted at once instead. Loading sends the queue ahead of
 * its read, then joins what was read with what the state gained meanwhile. The store may be
 * destroyed during an await, so its coroutines check a QPointer afterwards. After dispose()
 * nothing more is published or queued.
 */
#include "features/home/LibraryStore.h"

#include "core/library/LibraryRows.h"
#include "core/library/LibraryThread.h"
#include "core/library/LocalPathRebase.h"
#include "features/home/LibraryIndex.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcLibrary, "ciravo.home")

using namespace LibraryStorage;

namespace {
// Counted from the latest change, as each one restarts the timer: changes at 0, 300 and 600 ms are
// written together at 1100 ms.
constexpr auto kPersistDelay = std::chrono::milliseconds(500);
constexpr int kMaxRecentEntries = 20;

// What loading reads from the store, made on the store's thread.
struct Loaded {
    Lists lists;
    std::shared_ptr<const LibraryIndex> index;
    std::optional<MediaFile> lastOpened;
    std::optional<ReadingProgress> lastProgress;
    QList<RecentEntry> recent;
};

// Runs on the library thread, so it gets copies of what it needs and touches no member of the
// store.
Loaded readLibrary(LibraryDatabase &db, const QString &docs, SortOrder order)
{
    Loaded loaded;
    std::optional<QString> lastOpenedText;
    // The lists, the recent entries and the last opened file are taken within one read; parsing
    // and re-basing wait until it is over.
    db.read([&] {
        loaded.lists = LibraryRows::readLists(db);
        loaded.recent = LibraryRows::readRecentEntries(db);
        lastOpenedText = LibraryRows::value(db, kLastOpenedFile);
    });
    loaded.lists = rebased(std::move(loaded.lists), docs);
    if (lastOpenedText) {
        if (auto stored = MediaFile::fromJsonString(*lastOpenedText)) {
            const MediaFile rebasedFile = LocalPathRebase::file(*stored, docs);
            loaded.lastOpened = rebasedFile;
            // The stored text is a copy made when the file was opened, so the list's own record
            // with the same id is preferred. A file outside the list, such as an episode inside a
            // group, keeps the re-based copy.
            for (const MediaFile &f : loaded.lists.files) {
                if (f.id == rebasedFile.id) {
                    loaded.lastOpened = f;
                    break;
                }
            }
            // Progress is looked up by the file's name, not its id.
            loaded.lastProgress = LibraryRows::progress(db, loaded.lastOpened->name);
        } else {
            // An unreadable text does not fail the load; the library simply opens without a last
            // opened file.
            qCWarning(lcLibrary).noquote() << "[HomeScreen] unreadable last opened file:" << stored.error();
        }
    }
    // The keys and the first view's order are made here too, so that the first frame of the
    // library does not sort it on the interface thread.
    auto index = std::make_shared<LibraryIndex>(loaded.lists.files, loaded.lists.groups);
    index->prepareOrder(order);
    loaded.index = std::move(index);
    return loaded;
}

} // namespace

LibraryStore::LibraryStore(LibraryThread *library, QString documentsDir, QObject *parent)
    : QObject(parent)
    , m_library(library)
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
    // The new state is in place before the signal goes out, so receivers read it from the store
    // and get the old one as the argument to compare with.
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
    // Loading reads the store: changes still waiting for the delayed save go there first.
    if (m_persistTimer.isActive())
        persistNow();
    m_initialized = true;
    // A load that starts while another is running shares its OneShot, so those already waiting in
    // whenLoaded() are not left behind.
    if (!m_loading)
        m_loading = OneShot<bool>();
    publish(m_state.copyWith({.isLoading = true}));
}

void LibraryStore::endLoading()
{
    // `m_loading` is emptied before it is resolved, so whoever is resumed by it already finds the
    // loading over.
    if (m_loading)
        std::exchange(m_loading, std::nullopt)->resolve(true);
}

QCoro::Task<> LibraryStore::whenLoaded()
{
    if (m_loading)
        co_await *m_loading;
}

QCoro::Task<> LibraryStore::whenWritten()
{
    // The empty call serves as a marker: it finishes after the work handed over before it, which
    // relies on the library thread running its calls in order. Changes still waiting in
    // `m_pending` are not covered; persistNow() has to send them first.
    auto nothing = [](LibraryDatabase &) {}; // named: see persistNow
    co_await m_library->call(nothing);
}

QCoro::Task<std::optional<Lists>> LibraryStore::loadInBackground()
{
    beginLoading();
    QPointer<LibraryStore> self(this);
    // The folder and the order are copied into the lambda because it runs on the library thread
    // while this thread may change the state.
    auto read = [docs = m_documentsDir, order = m_state.sortOrder()](LibraryDatabase &db) {
        return readLibrary(db, docs, order);
    };
    std::optional<Loaded> loaded;
    QString error;
    // The failure is only noted here, because the store must be checked for still being alive
    // before it can be published.
    try {
        loaded = co_await m_library->call(std::move(read));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return std::nullopt;
    // Comes before the check for disposal, so that those waiting in whenLoaded() are released in
    // that case too.
    endLoading();
    if (m_disposed)
        co_return std::nullopt;
    // A failed load leaves the lists of the state as they were and only adds the error text.
    if (!loaded) {
        publish(m_state.copyWith({.isLoading = false, .errorMessage = error}));
        co_return std::nullopt;
    }
    Lists lists = std::move(loaded->lists);
    std::shared_ptr<const LibraryIndex> index = std::move(loaded->index);
    // Whatever arrived while the records were read stays, after them (and the keys are made anew).
    const QList<MediaFile> newFiles = withNewIds(m_state.movieFiles(), lists.files);
    const QList<MediaGroup> newGroups = withNewIds(m_state.tvGroups(), lists.groups);
    // The index knows only the records that were read: with 3 read and 1 arrived meanwhile, the
    // fourth would never show up in a search or a sorted view.
    if (!newFiles.isEmpty() || !newGroups.isEmpty())
        index.reset();
    lists.files += newFiles;
    lists.groups += newGroups;

    HomeState::Changes changes{.movieFiles = lists.files, .tvGroups = lists.groups, .index = std::move(index),
                               .recentEntries = loaded->recent, .isLoading = false, .clearError = true};
    changes.lastOpenedFile = loaded->lastOpened;
    changes.lastProgress = loaded->lastProgress;
    // A field left empty in the changes means "keep the old value", so having no last opened file
    // must be said with the clear flags.
    changes.clearLastOpened = !loaded->lastOpened;
    changes.clearLastProgress = !loaded->lastProgress;
    publish(m_state.copyWith(changes));
    co_return lists;
}

// --- saving --------------------------------------------------------------------------------------

void LibraryStore::keep(std::function<void(LibraryDatabase &)> change)
{
    if (!m_disposed)
        m_pending.append(std::move(change));
}

void LibraryStore::schedulePersist()
{
    if (m_disposed)
        return;
    m_persistTimer.start(); // restarts a pending timer
}

void LibraryStore::persistNow()
{
    // Also called directly, not only by the timer, so a pending timer is stopped to avoid a second
    // save.
    m_persistTimer.stop();
    // A read-only library drops the queued changes, yet the call below still runs and saved()
    // still follows.
    if (m_library->isReadOnly())
        m_pending.clear();
    using Changes = QList<std::function<void(LibraryDatabase &)>>;
    // (The changes, not a lambda, are the coroutine's parameter: this compiler destroys some lambdas
    // twice when they are coroutine parameters.)
    [](QPointer<LibraryStore> self, LibraryThread *library, Changes changes) -> QCoro::Task<> {
        // An empty queue skips the write but still goes through the library thread, so saved() is
        // emitted even when nothing had changed.
        auto write = [changes](LibraryDatabase &db) {
            if (changes.isEmpty())
                return;
            // The changes run in the order they were queued, since a later one may build on an
            // earlier one, as when a file is dropped and then a group is put in its place.
            db.write([&] {
                for (const auto &change : changes)
                    change(db);
            });
        };
        try {
            co_await library->call(std::move(write));
        } catch (const std::exception &e) {
            qCWarning(lcLibrary).noquote() << "[HomeScreen] saving the library failed:" << e.what();
            // The store may be gone by now, which is why it is reached through `self` and why the
            // library thread came in as a parameter.
            if (self)
                self->publish(self->m_state.copyWith({.errorMessage = QString::fromUtf8(e.what())}));
            co_return;
        }
        if (self)
            Q_EMIT self->saved();
    }(this, m_library, std::exchange(m_pending, {}));
}

void LibraryStore::saveBeforeExit()
{
    // Hands the changes over without waiting for them to be written; whenWritten() can be awaited
    // for that.
    if (m_persistTimer.isActive())
        persistNow();
}

// Changes not yet handed over are dropped, so saveBeforeExit() must come first where they matter.
void LibraryStore::dispose()
{
    m_persistTimer.stop();
    m_pending.clear();
    m_disposed = true;
}

// --- changes -------------------------------------------------------------------------------------

void LibraryStore::addFiles(const QList<MediaFile> &files)
{
    const QList<MediaFile> added = withNewIds(files, m_state.movieFiles());
    if (!added.isEmpty()) {
        // Only the records that are really new are queued, so the save does not rewrite the whole
        // list.
        publish(m_state.copyWith({.movieFiles = m_state.movieFiles() + added}));
        keep([added](LibraryDatabase &db) { LibraryRows::putFiles(db, added); });
    }
    schedulePersist();
}

void LibraryStore::addGroups(const QList<MediaGroup> &groups)
{
    const QList<MediaGroup> added = withNewIds(groups, m_state.tvGroups());
    if (!added.isEmpty()) {
        publish(m_state.copyWith({.tvGroups = m_state.tvGroups() + added}));
        keep([added](LibraryDatabase &db) { LibraryRows::putGroups(db, added); });
    }
    schedulePersist();
}

namespace {

// The group with the episodes it lacks of `files` appended, or none when it lacks none.
std::optional<MediaGroup> withMoreEpisodes(const MediaGroup &group, const QList<MediaFile> &files)
{
    // A group without loaded episodes counts as having none. With episodes e1, e2 and the files
    // e2, e3, e3, only one e3 is appended and the count becomes 3.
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
    // The search runs over this working copy, which also receives the new groups, so a series
    // given twice in one call is extended the second time rather than added twice.
    QList<MediaGroup> groups = m_state.tvGroups();
    QList<MediaGroup> changed;
    for (const MediaGroup &one : series) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < groups.size() && at < 0; ++i) {
            if (groups.at(i).id == one.id)
                at = i;
        }
        if (at < 0) {
            groups.append(one);
            changed.append(one);
        } else if (auto longer = withMoreEpisodes(groups.at(at), one.preloadedEpisodes.value_or(QList<MediaFile>()))) {
            groups[at] = std::move(*longer);
            changed.append(groups.at(at));
        }
    }
    if (!changed.isEmpty()) {
        publish(m_state.copyWith({.tvGroups = groups}));
        keep([changed](LibraryDatabase &db) { LibraryRows::putGroups(db, changed); });
    }
    schedulePersist();
}

// Returns whether the library changed: false for a post without files, and for a known post that
// brings no new episode. In both cases nothing is published or saved.
bool LibraryStore::addPost(const PostAddition &post)
{
    if (post.files.isEmpty())
        return false;
    QList<MediaGroup> groups = m_state.tvGroups();
    qsizetype existing = -1;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // A post is recognised by its source code, not by a group id, so any group carrying that
        // code takes the episodes.
        if (groups.at(i).sourceCode == post.code) {
            existing = i;
            break;
        }
    }
    if (existing < 0) {
        MediaGroup g;
        // The id is derived from this made-up path, so it depends on the post's code alone: the
        // code "abc" gives the path "post:abc".
        g.folderPath = QStringLiteral("post:") + post.code;
        g.id = MediaGroup::idFromPath(g.folderPath);
        g.name = post.title;
        // first() needs a non-empty list, which the check at the top ensures.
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
        existing = groups.size() - 1;
    } else {
        // A known group keeps its title, cover and other details; only its episodes and their
        // count grow.
        auto longer = withMoreEpisodes(groups.at(existing), post.files);
        if (!longer)
            return false;
        groups[existing] = std::move(*longer);
    }
    publish(m_state.copyWith({.tvGroups = groups}));
    keep([changed = groups.at(existing)](LibraryDatabase &db) { LibraryRows::putGroups(db, {changed}); });
    schedulePersist();
    return true;
}

void LibraryStore::addRecentEntry(const RecentEntry &entry)
{
    // The new entry comes first and an older one with the same input is left out, so repeating an
    // input moves it to the front. The limit includes the new entry: of 20 other entries the first
    // 19 stay.
    QList<RecentEntry> entries{entry};
    for (const RecentEntry &e : m_state.recentEntries()) {
        if (e.input != entry.input && entries.size() < kMaxRecentEntries)
            entries.append(e);
    }
    publish(m_state.copyWith({.recentEntries = entries}));
    m_library->post([entries](LibraryDatabase &db) { db.write([&] { LibraryRows::writeRecentEntries(db, entries); }); });
}

void LibraryStore::recordFileOpened(const MediaFile &file)
{
    MediaFile recorded = file;
    // A file without a cover borrows one from its group, found by source code or, failing that, by
    // looking for the file among the loaded episodes of the groups.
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
    writeLastOpened(recorded);
    // The progress shown stays until the store answers when the same file opens again.
    const bool sameFile = m_state.lastOpenedFile() && m_state.lastOpenedFile()->id == recorded.id;
    // When another file was open before, its progress is cleared at once, so that it is never
    // shown beside the new file.
    publish(m_state.copyWith({.lastOpenedFile = recorded, .clearLastProgress = !sameFile}));
    showLastProgress(recorded);
}

void LibraryStore::writeLastOpened(const MediaFile &file)
{
    m_library->post([text = file.toJsonString()](LibraryDatabase &db) {
        db.write([&] { LibraryRows::setValue(db, kLastOpenedFile, text); });
    });
}

QCoro::Task<> LibraryStore::showLastProgress(MediaFile file)
{
    // `file` is taken by value because this coroutine outlives its caller's arguments: the state's
    // record passed by refreshLastProgress() may be replaced during the await.
    QPointer<LibraryStore> self(this);
    std::optional<ReadingProgress> progress;
    try {
        auto read = [name = file.name](LibraryDatabase &db) { return LibraryRows::progress(db, name); };
        progress = co_await m_library->call(std::move(read));
    } catch (const std::exception &e) {
        qCWarning(lcLibrary).noquote() << "[HomeScreen] reading the progress of" << file.name << "failed:" << e.what();
    }
    // Only for the file that is still the last opened one.
    if (!self || !progress || !m_state.lastOpenedFile() || m_state.lastOpenedFile()->id != file.id)
        co_return;
    publish(m_state.copyWith({.lastProgress = progress}));
}

void LibraryStore::refreshLastProgress()
{
    if (m_state.lastOpenedFile())
        showLastProgress(*m_state.lastOpenedFile());
}

// Stores a group with its fetched details. A group with a known id replaces the old one; otherwise
// it takes the place of the loose file with the same id, which leaves the file list.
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
        // The last opened file takes the new cover when it shares the group's id or is one of its
        // loaded episodes.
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
        // Queued ahead of the group's own write below, so that the file record is gone before the
        // group with the same id goes in.
        keep([id = group.id](LibraryDatabase &db) { LibraryRows::dropFiles(db, {id}); });
    } else {
        groups[index] = group;
    }
    keep([group](LibraryDatabase &db) { LibraryRows::putGroups(db, {group}); });
    changes.tvGroups = groups;
    changes.lastOpenedFile = lastOpened;
    publish(m_state.copyWith(changes));
    // The last opened file is stored as a text of its own, which saving the lists does not update.
    if (lastOpenedChanged)
        writeLastOpened(*lastOpened);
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
    // If the last opened file is among those deleted, its entry and its progress go too, both from
    // the state and from the store.
    const bool clearsLastOpened = m_state.lastOpenedFile() && ids.contains(m_state.lastOpenedFile()->id);
    publish(m_state.copyWith({.movieFiles = kept, .clearLastOpened = clearsLastOpened,
                              .clearLastProgress = clearsLastOpened}));
    keep([ids](LibraryDatabase &db) { LibraryRows::dropFiles(db, ids); });
    schedulePersist();
    if (clearsLastOpened) {
        m_library->post([](LibraryDatabase &db) {
            db.write([&] {
                LibraryRows::removeValue(db, kLastOpenedFile);
                LibraryRows::removeValue(db, kLastOpenedProgress);
            });
        });
    }
    for (const MediaFile &f : files)
        deleteLocalCopy(f);
}

void LibraryStore::deleteLocalCopy(const MediaFile &file) const
{
    // Covers "https" as well; such a path names nothing on this disk.
    if (file.path.startsWith(QLatin1String("http")))
        return;
    const QFileInfo info(file.path);
    if (!info.isFile())
        return;
    // Only the program's own copies of local imports are deleted. A path that came from the cloud
    // (or any other device) and names a file elsewhere is left on the disk.
    const QString library = QFileInfo(m_documentsDir + QLatin1Char('/') + kLibraryFolderName).canonicalFilePath();
    // Links and ".." are resolved on both sides, so a path that merely passes through the library
    // folder is not taken for one inside it.
    const QString target = info.canonicalFilePath();
    // The slash keeps a sibling out: "/docs/Ciravo2/a.mkv" does not start with "/docs/Ciravo/".
    // The folder's path is empty when it does not exist, and the prefix would then be a bare "/"
    // that fits any absolute Unix path.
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
    // Only the group records are removed; files on the disk and the last opened file are left
    // alone.
    const QSet<QString> ids = idsOf(groups);
    QList<MediaGroup> kept;
    for (const MediaGroup &g : m_state.tvGroups()) {
        if (!ids.contains(g.id))
            kept.append(g);
    }
    publish(m_state.copyWith({.tvGroups = kept}));
    keep([ids](LibraryDatabase &db) { LibraryRows::dropGroups(db, ids); });
    schedulePersist();
}

LibraryMergeCount LibraryStore::appendMissing(const QList<MediaFile> &files, const QList<MediaGroup> &groups,
                                             const QSet<QString> &alsoKnownFiles, const QSet<QString> &alsoKnownGroups)
{
    // `alsoKnownFiles` and `alsoKnownGroups` hold back records the caller knows of although the
    // state lacks them. The result counts what was really added, and starting the save is left to
    // the caller.
    const QList<MediaFile> newFiles = withNewIds(files, idsOf(m_state.movieFiles()) + alsoKnownFiles);
    const QList<MediaGroup> newGroups = withNewIds(groups, idsOf(m_state.tvGroups()) + alsoKnownGroups);
    if (!newFiles.isEmpty() || !newGroups.isEmpty()) {
        publish(m_state.copyWith({.movieFiles = m_state.movieFiles() + newFiles,
                                  .tvGroups = m_state.tvGroups() + newGroups}));
        keep([newFiles, newGroups](LibraryDatabase &db) {
            LibraryRows::addMissingFiles(db, newFiles);
            LibraryRows::addMissingGroups(db, newGroups);
        });
    }
    return {int(newFiles.size()), int(newGroups.size())};
}

void LibraryStore::replaceLists(const QList<MediaFile> &files, const QList<MediaGroup> &groups)
{
    publish(m_state.copyWith({.movieFiles = files, .tvGroups = groups, .clearLastOpened = true,
                              .clearLastProgress = true}));
    // What was pending is replaced too.
    m_pending.clear();
    // Must be queued after the clearing above, which would otherwise drop the replacement itself.
    // No save is scheduled here; the caller starts it.
    keep([files, groups](LibraryDatabase &db) { LibraryRows::replaceLists(db, files, groups); });
}

void LibraryStore::clearHistory()
{
    publish(m_state.copyWith({.recentEntries = QList<RecentEntry>()}));
    m_library->post([](LibraryDatabase &db) { db.write([&] { LibraryRows::writeRecentEntries(db, {}); }); });
}

void LibraryStore::clearCache()
{
    // Queued changes go first, or a later save would write old records back into the emptied
    // store.
    m_pending.clear();
    m_library->post([](LibraryDatabase &db) { db.write([&] { LibraryRows::clearAll(db); }); });
    // With an empty documents folder the path below would become "/Ciravo", a folder at the root,
    // so nothing is deleted then.
    if (!m_documentsDir.isEmpty()) {
        QDir folder(m_documentsDir + QLatin1Char('/') + kLibraryFolderName);
        if (folder.exists() && !folder.removeRecursively())
            qCWarning(lcLibrary).noquote() << "[HomeScreen] could not delete every file of" << folder.path();
    }
    m_persistTimer.stop();
    // A fresh state also resets the view, such as the search text and the tab, not only the lists.
    publish(HomeState());
}
