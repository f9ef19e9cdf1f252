#pragma once

#include "core/library/LibraryStorage.h"
#include "core/utils/OneShot.h"
#include "features/home/HomeState.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <optional>

class LibraryDatabase;
class LibraryThread;

// What a resolved catalogue code brings to the library (see LibraryStore::addPost).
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

// How many records a merge added.
struct LibraryMergeCount {
    int files = 0;
    int groups = 0;

    bool any() const { return files > 0 || groups > 0; }
};

// The library's records and where they are kept: holds the current HomeState, changes it by
// publishing a new one, and keeps each change of the lists in the library's store (the changed
// rows only, 500 ms after the last change, or at once where asked). Knows nothing of the cloud or
// of QML.
class LibraryStore : public QObject {
    Q_OBJECT
public:
    LibraryStore(LibraryThread *library, QString documentsDir, QObject *parent = nullptr);

    const HomeState &state() const { return m_state; }
    const QString &documentsDir() const { return m_documentsDir; }
    // Publishes a state made from the current one; nothing once disposed.
    void update(const HomeState::Changes &changes);

    // Reads the library from its store (on the store's thread) and publishes it. Answers the loaded
    // lists (local paths re-based), or none when loading failed: the failure's text is then published
    // as the error. Records added meanwhile are kept after the loaded ones.
    QCoro::Task<std::optional<LibraryStorage::Lists>> loadInBackground();
    bool isInitialized() const { return m_initialized; }
    // Finishes once a load that is under way has ended (at once when none is).
    QCoro::Task<> whenLoaded();
    // Finishes once every change handed to the store so far is committed.
    QCoro::Task<> whenWritten();

    void addFiles(const QList<MediaFile> &files);
    void addGroups(const QList<MediaGroup> &groups);
    // Series made from files by their show name (local imports, direct addresses): a series the
    // library already has gains the episodes it lacks, a new one is added as it is.
    void addSeriesEpisodes(const QList<MediaGroup> &series);
    // False when it changed nothing (no files, or none the code's group lacks).
    bool addPost(const PostAddition &post);
    void addRecentEntry(const RecentEntry &entry);
    void recordFileOpened(const MediaFile &file);
    void refreshLastProgress();
    void applyTmdbMeta(const MediaGroup &group);
    void deleteFiles(const QList<MediaFile> &files);
    void deleteGroups(const QList<MediaGroup> &groups);
    void clearHistory();
    // Removes the library's keys and folder and publishes the initial state.
    void clearCache();

    // The one rule of every merge: appends the records whose ids are neither in the library nor in
    // `alsoKnown` (nor earlier in the same list), in their order. No save is started.
    LibraryMergeCount appendMissing(const QList<MediaFile> &files, const QList<MediaGroup> &groups,
                                    const QSet<QString> &alsoKnownFiles = {}, const QSet<QString> &alsoKnownGroups = {});
    // Replaces both lists (and forgets the last opened file). No save is started.
    void replaceLists(const QList<MediaFile> &files, const QList<MediaGroup> &groups);

    // The delayed save: restarts the 500 ms timer.
    void schedulePersist();
    // Writes the pending changes of the lists now (and cancels a pending delayed save).
    void persistNow();
    // Writes a pending save now; the container calls it when the program ends.
    void saveBeforeExit();
    // Cancels a pending save (it is lost) and stops publishing.
    void dispose();
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    // A new state was published; `previous` is the one it replaced.
    void published(const HomeState &previous);
    // A change of the lists was committed to the library's store.
    void saved();

private:
    void publish(const HomeState &state);
    void beginLoading();
    void endLoading();
    void deleteLocalCopy(const MediaFile &file) const;
    // A change of the lists, written with the next save.
    void keep(std::function<void(LibraryDatabase &)> change);
    // Publishes the stored progress of the last opened file once it is read.
    QCoro::Task<> showLastProgress(MediaFile file);
    void writeLastOpened(const MediaFile &file);

    LibraryThread *m_library;
    QString m_documentsDir;
    HomeState m_state;
    QTimer m_persistTimer;
    QList<std::function<void(LibraryDatabase &)>> m_pending;
    std::optional<OneShot<bool>> m_loading; // resolved when the load under way ends
    bool m_initialized = false;
    bool m_disposed = false;
};
