#pragma once

#include "core/models/SourceAddresses.h"
#include "core/services/LibrarySync.h"
#include "features/home/HomeState.h"
#include "features/home/MediaFileListModel.h"
#include "features/home/MediaGroupListModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class PreferencesStore;
class AsyncValueSignal;
class QQmlEngine;
class QJSEngine;

// What a resolved catalogue code brings to the library (see HomeNotifier::addPost).
struct PostAddition {
    QString code;
    QString title;
    std::optional<QString> cover;
    std::optional<QString> backdrop;
    std::optional<QString> description;
    QStringList genre;
    std::optional<QString> info;
    QStringList artist;
    std::optional<QString> publisher;
    std::optional<int> year;
    std::optional<double> rating;
    std::optional<int> totalEpisodes;
    bool isMovie = false;
    QList<MediaFile> files; // the chosen files
};

// The library store: the films, the groups, the recent inputs and the last opened file, published as
// one immutable HomeState that every screen observes. Changes of the lists are saved to the
// preferences store 500 ms after the last change and pushed to the cloud copy at once when a user
// is signed in; after loading and after every sign-in the cloud copy's missing records are merged in.
class HomeNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setTab NOTIFY stateChanged)
    Q_PROPERTY(int sortOrder READ sortOrderValue WRITE setSortOrderValue NOTIFY stateChanged)
    Q_PROPERTY(int viewMode READ viewModeValue WRITE setViewModeValue NOTIFY stateChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY stateChanged)
    Q_PROPERTY(int allTabCount READ allTabCount NOTIFY stateChanged)
    Q_PROPERTY(int moviesTabCount READ moviesTabCount NOTIFY stateChanged)
    Q_PROPERTY(int tvTabCount READ tvTabCount NOTIFY stateChanged)
    Q_PROPERTY(MediaFileListModel *files READ filesModel CONSTANT)
    Q_PROPERTY(MediaGroupListModel *groups READ groupsModel CONSTANT)
    Q_PROPERTY(QVariantList recentEntries READ recentEntriesValue NOTIFY stateChanged)
    Q_PROPERTY(QVariant lastOpenedFile READ lastOpenedFileValue NOTIFY stateChanged)
    Q_PROPERTY(QVariant lastProgress READ lastProgressValue NOTIFY stateChanged)
    Q_PROPERTY(QString cloudPushError READ cloudPushError NOTIFY cloudPushErrorChanged)
public:
    struct Dependencies {
        PreferencesStore *preferences = nullptr;
        LibrarySync *sync = nullptr;
        QString documentsDir;
        SourceAddresses addresses;
        // Called after every successful pull (the pull rewrites the suggested host accounts).
        std::function<void()> onCloudPulled;
    };
    // What an import added.
    struct MergeCount {
        int files = 0;
        int groups = 0;
    };

    explicit HomeNotifier(Dependencies dependencies, QObject *parent = nullptr);
    ~HomeNotifier() override;
    static HomeNotifier *create(QQmlEngine *, QJSEngine *);

    const HomeState &state() const { return m_state; }

    // Loads the library from the preferences store and starts merging the cloud copy in.
    void init();
    bool isInitialized() const { return m_initialized; }

    void addFiles(const QList<MediaFile> &files);
    void addGroups(const QList<MediaGroup> &groups);
    void addPost(const PostAddition &post);
    void addRecentEntry(const RecentEntry &entry);
    void recordFileOpened(const MediaFile &file);
    Q_INVOKABLE void refreshLastProgress();
    void applyTmdbMeta(const MediaGroup &group);
    void deleteFiles(const QList<MediaFile> &files);
    void deleteGroups(const QList<MediaGroup> &groups);
    // After a sign-in: adds what the cloud copy has and the library lacks. Throws what fails.
    QCoro::Task<> mergeFromCloud();
    // Replaces the library by the cloud copy. Throws what fails, and refuses (ServiceError) while the
    // last push of this run failed: the cloud copy is then older than the library.
    QCoro::Task<> syncFromCloud();
    // Finishes when every push started so far has finished.
    QCoro::Task<> waitForPendingPush();
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void clearCache();
    // Adds the records of a backup whose ids the library lacks, like the merge after a sign-in;
    // loads the library first when nobody has yet. Saves at once and pushes.
    MergeCount importLibrary(const QList<MediaFile> &files, const QList<MediaGroup> &groups);

    Q_INVOKABLE void setTab(int tab);
    void setSortOrder(SortOrder order);
    void setViewMode(ViewMode mode);
    Q_INVOKABLE void setSearchQuery(const QString &text);

    // Cancels a pending save (it is lost) and stops reacting; see saveBeforeExit.
    void dispose();
    // Writes a pending save now; the container calls it when the program ends.
    void saveBeforeExit();

    // QML entry points.
    Q_INVOKABLE void load() { init(); }
    Q_INVOKABLE void startMergeFromCloud();
    Q_INVOKABLE void startSyncFromCloud();

    MediaFileListModel *filesModel() const { return m_filesModel; }
    MediaGroupListModel *groupsModel() const { return m_groupsModel; }
    // The text of the last failed push, empty when the last push went through.
    QString cloudPushError() const { return m_cloudPushError; }

Q_SIGNALS:
    void stateChanged();
    void cloudPushErrorChanged();
    // The merge started by init() has ended (whether or not it added anything).
    void startupMergeFinished();
    // A change of the lists was written to the preferences store.
    void saved();

private:
    struct PushOperation;

    void publish(const HomeState &state);
    void schedulePersist();
    void persistNow();
    void startPush();
    void setCloudPushError(const QString &error);
    QCoro::Task<> runPush(std::shared_ptr<PushOperation> op, std::shared_ptr<PushOperation> previous,
                          QList<MediaFile> files, QList<MediaGroup> groups);
    QCoro::Task<> mergeCloudData(QList<MediaFile> loadedFiles, QList<MediaGroup> loadedGroups);
    // Appends the records whose ids the library lacks; answers how many.
    MergeCount appendMissing(const QList<MediaFile> &files, const QList<MediaGroup> &groups);
    std::optional<ReadingProgress> readProgress(const MediaFile &file) const;
    void deleteLocalCopy(const MediaFile &file) const;

    bool isLoading() const { return m_state.isLoading(); }
    QString errorMessage() const { return m_state.errorMessage().value_or(QString()); }
    int selectedTab() const { return m_state.selectedTab(); }
    int sortOrderValue() const { return int(m_state.sortOrder()); }
    void setSortOrderValue(int value);
    int viewModeValue() const { return int(m_state.viewMode()); }
    void setViewModeValue(int value);
    QString searchQuery() const { return m_state.searchQuery(); }
    int allTabCount() const { return m_state.allTabCount(); }
    int moviesTabCount() const { return m_state.moviesTabCount(); }
    int tvTabCount() const { return m_state.tvTabCount(); }
    QVariantList recentEntriesValue() const;
    QVariant lastOpenedFileValue() const;
    QVariant lastProgressValue() const;

    Dependencies m_deps;
    HomeState m_state;
    QTimer m_persistTimer;
    std::shared_ptr<PushOperation> m_pendingPush;
    bool m_isMerging = false;
    bool m_initialized = false;
    bool m_disposed = false;
    QString m_cloudPushError;
    MediaFileListModel *m_filesModel;
    MediaGroupListModel *m_groupsModel;
};
