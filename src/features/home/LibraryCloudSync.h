#pragma once

#include "core/services/LibrarySync.h"
#include "core/storage/PreferencesStore.h"
#include "features/home/LibraryStore.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// The library's cloud side: pushes the lists after each change (one after another, in the order
// they were started, so an older library never overwrites a newer one) and brings the cloud copy
// in (the merge after loading, the merge after a sign-in, and the replacement of the library).
class LibraryCloudSync : public QObject {
    Q_OBJECT
public:
    // `onCloudPulled` is called after every successful pull (a pull rewrites the suggested host accounts).
    // The failure of the last push is kept in `preferences`, so that a restart still knows the cloud
    // copy is behind.
    LibraryCloudSync(LibraryStore *store, LibrarySync *sync, std::function<void()> onCloudPulled,
                     PreferencesStore *preferences, QObject *parent = nullptr);

    static inline const QString kPushErrorKey = QStringLiteral("cloudPushError");
    ~LibraryCloudSync() override;

    // Starts a push of the lists as they are now, without waiting for it.
    void startPush();
    // Finishes when every push started so far has finished.
    QCoro::Task<> waitForPendingPush();

    // After loading: adds the cloud records that neither the loaded lists nor the library have, with
    // local paths re-based; saved after the usual delay, not pushed. Swallows every failure.
    QCoro::Task<> mergeAfterLoading(QList<MediaFile> loadedFiles, QList<MediaGroup> loadedGroups);
    // After a sign-in: adds what the cloud copy has and the library lacks. Throws what fails.
    QCoro::Task<> mergeFromCloud();
    // Replaces the library by the cloud copy. Throws what fails, and refuses (ServiceError) while the
    // last push failed (in this run or an earlier one): the cloud copy is then older than the library.
    QCoro::Task<> syncFromCloud();
    // Adds the given records the library lacks (a backup, the cloud copy after a sign-in); when any
    // was added, saves at once and pushes.
    LibraryMergeCount mergeIn(const QList<MediaFile> &files, const QList<MediaGroup> &groups);

    // The text of the last failed push, empty when the last push went through.
    const QString &pushError() const { return m_pushError; }
    void clearPushError() { setPushError({}); }
    // Starts no more pushes.
    void dispose() { m_disposed = true; }

Q_SIGNALS:
    void pushErrorChanged();
    // The merge started after loading has ended (whether or not it added anything).
    void mergeAfterLoadingFinished();

private:
    struct PushOperation;

    // The cloud copy, or none when nobody is signed in or there is nothing to read.
    QCoro::Task<std::optional<CloudLibrary>> pullLibrary();
    QCoro::Task<> runPush(std::shared_ptr<PushOperation> op, std::shared_ptr<PushOperation> previous,
                          QList<MediaFile> files, QList<MediaGroup> groups);
    void setPushError(const QString &error);

    QPointer<LibraryStore> m_store;
    QPointer<PreferencesStore> m_preferences;
    LibrarySync *m_sync;
    std::function<void()> m_onCloudPulled;
    std::shared_ptr<PushOperation> m_pendingPush;
    QString m_pushError;
    bool m_isMerging = false;
    bool m_disposed = false;
};
