/*
 * Keeps the library and its cloud copy in step. Pushes form a chain through m_pendingPush: each
 * waits for the one before it, and one overtaken while waiting sends nothing. In the other
 * direction the two merges add what is missing, while syncFromCloud replaces the lists; all three
 * read through pullLibrary, which keeps the unreadable records for the next push. m_isMerging
 * stops the merges from overlapping. The object may be destroyed during a wait, so the coroutines
 * check a QPointer to it before going on.
 */
#include "features/home/LibraryCloudSync.h"

#include "core/l10n/FixedTexts.h"
#include "core/services/ServiceError.h"
#include "core/utils/AsyncValue.h"
#include "core/library/LocalPathRebase.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QScopeGuard>

Q_LOGGING_CATEGORY(lcLibraryCloud, "ciravo.home.cloud")

using namespace LibraryStorage;

// One started push; see LibraryCloudSync.
struct LibraryCloudSync::PushOperation {
    AsyncValueSignal finished;
    bool done = false;

    void finish()
    {
        // Set before the signal: whoever comes later sees `done` and does not wait for a signal
        // that has already passed.
        done = true;
        Q_EMIT finished.settled();
    }
};

LibraryCloudSync::LibraryCloudSync(LibraryStore *store, LibrarySync *sync, std::function<void()> onCloudPulled,
                                   PreferencesStore *preferences, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_preferences(preferences)
    , m_sync(sync)
    , m_onCloudPulled(std::move(onCloudPulled))
{
    if (m_preferences) {
        // Restored so that a push that failed in an earlier run still makes syncFromCloud refuse.
        m_pushError = m_preferences->getString(kPushErrorKey).value_or(QString());
        m_unreadable = UnreadableRecords::fromJson(m_preferences->getString(kUnreadableRecordsKey).value_or(QString()).toUtf8());
    }
}

LibraryCloudSync::~LibraryCloudSync() = default;

// --- pushing -------------------------------------------------------------------------------------

void LibraryCloudSync::setPushError(const QString &error)
{
    if (error == m_pushError)
        return;
    m_pushError = error;
    // No error is stored as a missing key, which the constructor reads back as an empty text.
    if (m_preferences && error.isEmpty())
        m_preferences->remove(kPushErrorKey);
    else if (m_preferences)
        m_preferences->setString(kPushErrorKey, error);
    Q_EMIT pushErrorChanged();
}

void LibraryCloudSync::keepUnreadable(const UnreadableRecords &records)
{
    if (records == m_unreadable)
        return;
    m_unreadable = records;
    if (m_preferences && records.isEmpty())
        m_preferences->remove(kUnreadableRecordsKey);
    else if (m_preferences)
        m_preferences->setString(kUnreadableRecordsKey, QString::fromUtf8(records.toJson()));
}

void LibraryCloudSync::startPush()
{
    if (m_disposed || !m_sync || !m_store)
        return;
    auto op = std::make_shared<PushOperation>();
    // The finished operation is never cleared from m_pendingPush, so waiters test `done` and not
    // merely the pointer.
    auto previous = std::exchange(m_pendingPush, op);
    // The lists are passed by value: the push outlives this call and must send the library as it
    // was when it started.
    runPush(op, previous, m_store->state().movieFiles(), m_store->state().tvGroups());
}

QCoro::Task<> LibraryCloudSync::runPush(std::shared_ptr<PushOperation> op, std::shared_ptr<PushOperation> previous,
                                        QList<MediaFile> files, QList<MediaGroup> groups)
{
    QPointer<LibraryCloudSync> self(this);
    LibrarySync *sync = m_sync;
    // With pushes A, B and C started in a row, B waits for A and C for B. When A ends, B finds C
    // in m_pendingPush, sends nothing and finishes, and C then sends the newest library.
    if (previous && !previous->done)
        co_await qCoro(&previous->finished, &AsyncValueSignal::settled);
    // Lets go of the earlier operation now instead of holding it until this push ends.
    previous.reset();
    // A push started later carries a newer library; this one would only be overwritten by it.
    if (self && m_pendingPush == op) {
        const bool signedIn = co_await sync->isLoggedIn();
        PushResult result;
        if (signedIn && self)
            result = co_await sync->push(files, groups, m_unreadable);
        // Signed out: a failure and records kept from before belonged to the account that is gone.
        if (self)
            setPushError(result.failed() ? result.error : QString());
        if (self && !signedIn)
            keepUnreadable({});
    }
    // Also reached when the push was overtaken or the object is gone; the next push and
    // waitForPendingPush would otherwise wait forever.
    op->finish();
}

QCoro::Task<> LibraryCloudSync::waitForPendingPush()
{
    // Pushes finish in order, so the last one started finishes last.
    std::shared_ptr<PushOperation> last = m_pendingPush;
    // The local pointer keeps the operation alive if startPush replaces m_pendingPush meanwhile.
    // Pushes started during this wait are not waited for.
    if (last && !last->done)
        co_await qCoro(&last->finished, &AsyncValueSignal::settled);
}

// --- bringing the cloud copy in ----------------------------------------------------------------------

QCoro::Task<std::optional<CloudLibrary>> LibraryCloudSync::pullLibrary()
{
    QPointer<LibraryCloudSync> self(this);
    if (!m_sync)
        co_return std::nullopt;
    std::optional<CloudLibrary> cloud = co_await m_sync->pull();
    if (!self || !cloud)
        co_return std::nullopt;
    // Kept before the lists are handed on, so that a push following the merge already carries
    // these records.
    keepUnreadable(cloud->unreadable);
    if (m_onCloudPulled)
        m_onCloudPulled();
    co_return cloud;
}

LibraryMergeCount LibraryCloudSync::mergeIn(const QList<MediaFile> &files, const QList<MediaGroup> &groups)
{
    if (!m_store)
        return {};
    const LibraryMergeCount added = m_store->appendMissing(files, groups);
    // When nothing was missing, the library is neither saved nor pushed. Otherwise startPush comes
    // after the append, since it reads the lists from the store.
    if (added.any()) {
        m_store->persistNow();
        startPush();
    }
    return added;
}

QCoro::Task<> LibraryCloudSync::mergeAfterLoading(QList<MediaFile> loadedFiles, QList<MediaGroup> loadedGroups)
{
    if (m_isMerging)
        co_return;
    m_isMerging = true;
    QPointer<LibraryCloudSync> self(this);
    // A failure is only logged, so that the flag below is still cleared and the finishing signal
    // still sent.
    try {
        const bool signedIn = m_sync && co_await m_sync->isLoggedIn();
        std::optional<CloudLibrary> cloud;
        if (self && signedIn)
            cloud = co_await pullLibrary();
        if (self && cloud && m_store) {
            const QString &docs = m_store->documentsDir();
            // Records for which movedFile gives a new version are replaced, the others stay as
            // pulled. This has to come before appendMissing, which takes the records over.
            for (MediaFile &f : cloud->files) {
                if (auto moved = LocalPathRebase::movedFile(f, docs))
                    f = std::move(*moved);
            }
            for (MediaGroup &g : cloud->groups) {
                if (auto moved = LocalPathRebase::movedGroup(g, docs))
                    g = std::move(*moved);
            }
            // Records added while the pull ran count as known too (appendMissing sees the library as it
            // is now), so that none appears twice.
            const LibraryMergeCount added =
                m_store->appendMissing(cloud->files, cloud->groups, idsOf(loadedFiles), idsOf(loadedGroups));
            if (added.any()) {
                qCInfo(lcLibraryCloud).noquote() << "[HomeScreen] merged" << added.files << "files and" << added.groups
                                                 << "groups from the cloud";
                // Saved but not pushed, unlike in mergeIn.
                m_store->schedulePersist();
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcLibraryCloud).noquote() << "[HomeScreen] start-up merge failed:" << e.what();
    }
    if (!self)
        co_return;
    // Cleared before the signal, so a handler may start another merge at once.
    m_isMerging = false;
    Q_EMIT mergeAfterLoadingFinished();
}

QCoro::Task<> LibraryCloudSync::mergeFromCloud()
{
    if (m_isMerging)
        co_return;
    m_isMerging = true;
    QPointer<LibraryCloudSync> self(this);
    // Clears the flag on every way out, including an exception from the pull. It holds the
    // QPointer because the object may be gone by then.
    auto clearFlag = qScopeGuard([self] {
        if (self)
            self->m_isMerging = false;
    });
    // A pull beside a running push could bring a copy older than what that push carries.
    co_await waitForPendingPush();
    if (!self)
        co_return;
    const std::optional<CloudLibrary> cloud = co_await pullLibrary();
    if (!self || !cloud)
        co_return;
    const LibraryMergeCount added = mergeIn(cloud->files, cloud->groups);
    if (added.any())
        qCInfo(lcLibraryCloud).noquote() << "[HomeScreen] merged" << added.files << "files and" << added.groups
                                         << "groups from the cloud after sign-in";
}

QCoro::Task<> LibraryCloudSync::syncFromCloud()
{
    QPointer<LibraryCloudSync> self(this);
    // Must come before the test of m_pushError: whether the last push failed is known only once it
    // has finished.
    co_await waitForPendingPush();
    if (!self || !m_sync)
        co_return;
    if (!m_pushError.isEmpty()) {
        // The cloud copy lacks what the failed push carried; replacing the library by it would lose
        // that without a word.
        qCWarning(lcLibraryCloud).noquote() << "[HomeScreen] sync from the cloud refused: the last push failed -" << m_pushError;
        throw ServiceError(FixedTexts::cloudCopyOlderThanLibrary(m_pushError));
    }
    const std::optional<CloudLibrary> cloud = co_await pullLibrary();
    if (!self || !cloud || !m_store)
        co_return;
    // Records known only here are dropped: a library of a and b with a cloud copy of b and c
    // becomes b and c, where a merge would give all three. No push follows, as the lists have just
    // come from the cloud.
    m_store->replaceLists(cloud->files, cloud->groups);
    m_store->persistNow();
}
