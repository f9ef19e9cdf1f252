#pragma once

#include "core/models/SourceAddresses.h"
#include "core/services/LibrarySync.h"
#include "features/home/HomeState.h"
#include "features/home/LibraryStore.h"
#include "features/home/MediaFileListModel.h"
#include "features/home/MediaGroupListModel.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <functional>

class PreferencesStore;
class LibraryCloudSync;
class HomeViewState;

// The library as every screen uses it: the films, the groups, the recent inputs and the last opened
// file, published as one immutable HomeState. A front over three parts with one job each: the
// records and their delayed save (LibraryStore), the cloud side (LibraryCloudSync: the push after
// each change and the merges of the cloud copy), and the values QML reads (HomeViewState).
class HomeNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setTab NOTIFY selectedTabChanged)
    Q_PROPERTY(int sortOrder READ sortOrderValue WRITE setSortOrderValue NOTIFY sortOrderChanged)
    Q_PROPERTY(int viewMode READ viewModeValue WRITE setViewModeValue NOTIFY viewModeChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(int allTabCount READ allTabCount NOTIFY allTabCountChanged)
    Q_PROPERTY(int moviesTabCount READ moviesTabCount NOTIFY moviesTabCountChanged)
    Q_PROPERTY(int tvTabCount READ tvTabCount NOTIFY tvTabCountChanged)
    Q_PROPERTY(MediaFileListModel *files READ filesModel CONSTANT)
    Q_PROPERTY(MediaGroupListModel *groups READ groupsModel CONSTANT)
    Q_PROPERTY(QVariantList recentEntries READ recentEntriesValue NOTIFY recentEntriesChanged)
    Q_PROPERTY(QVariant lastOpenedFile READ lastOpenedFileValue NOTIFY lastOpenedFileChanged)
    Q_PROPERTY(QVariant lastProgress READ lastProgressValue NOTIFY lastProgressChanged)
    Q_PROPERTY(QString cloudPushError READ cloudPushError NOTIFY cloudPushErrorChanged)
public:
    struct Dependencies {
        LibraryThread *library = nullptr;
        PreferencesStore *preferences = nullptr; // the cloud copy's state
        LibrarySync *sync = nullptr;
        QString documentsDir;
        SourceAddresses addresses;
        // Called after every successful pull (the pull rewrites the suggested host accounts).
        std::function<void()> onCloudPulled;
    };
    // What an import added.
    using MergeCount = LibraryMergeCount;

    explicit HomeNotifier(Dependencies dependencies, QObject *parent = nullptr);
    ~HomeNotifier() override;

    const HomeState &state() const;

    // Starts loading the library (see initInBackground) without waiting for it.
    void init();
    // Loads the library from its store, beside the interface thread (the window keeps drawing),
    // and starts merging the cloud copy in.
    QCoro::Task<> initInBackground();
    bool isInitialized() const;
    // Finishes once a load that is under way has ended (at once when none is).
    QCoro::Task<> whenLoaded();

    void addFiles(const QList<MediaFile> &files);
    void addGroups(const QList<MediaGroup> &groups);
    // Series made from files by their show name: episodes imported later join their series.
    void addSeriesEpisodes(const QList<MediaGroup> &series);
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
    // Pushes the library (and the host accounts) to the cloud at once, as after a change: the
    // account dialogs' changes reach the cloud document this way.
    void syncPush();
    // Adds the records of a backup whose ids the library lacks, like the merge after a sign-in;
    // loads the library first when nobody has yet. Saves at once and pushes; finishes once the
    // store has committed what was added.
    QCoro::Task<MergeCount> importLibrary(QList<MediaFile> files, QList<MediaGroup> groups);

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

    MediaFileListModel *filesModel() const;
    MediaGroupListModel *groupsModel() const;
    // The text of the last failed push, empty when the last push went through.
    QString cloudPushError() const;

Q_SIGNALS:
    // A new HomeState was published (any field).
    void stateChanged();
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
    void cloudPushErrorChanged();
    // The merge started by init() has ended (whether or not it added anything).
    void startupMergeFinished();
    // A change of the lists was written to the preferences store.
    void saved();

private:
    bool isLoading() const;
    QString errorMessage() const;
    int selectedTab() const;
    int sortOrderValue() const;
    void setSortOrderValue(int value);
    int viewModeValue() const;
    void setViewModeValue(int value);
    QString searchQuery() const;
    int allTabCount() const;
    int moviesTabCount() const;
    int tvTabCount() const;
    QVariantList recentEntriesValue() const;
    QVariant lastOpenedFileValue() const;
    QVariant lastProgressValue() const;

    LibraryStore *m_store;
    LibraryCloudSync *m_cloud;
    HomeViewState *m_view;
};
