#pragma once

#include "core/models/PostMeta.h"
#include "core/services/ResolverResult.h"
#include "core/utils/OneShot.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class HomeNotifier;

// The file selection sheet's state: what a resolved code or folder link offers, which of it the user
// chose, and the folders opened in place page by page. Its rows (section headers, folders, files,
// the episodes of open folders and their select-all, spinner, error and load-more rows) are a list
// model for the sheet. On confirmation it hands the choice to the library: as a catalogue post
// (code mode: a code was given), or as films and folder groups, or as one new series when the user
// merges (folder mode).
class FileSelection : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by HomeIntake")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool codeMode READ codeMode CONSTANT)
    Q_PROPERTY(int totalTopLevel READ totalTopLevel CONSTANT)
    Q_PROPERTY(int totalSelected READ totalSelected NOTIFY selectionChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)
    Q_PROPERTY(bool sortAz READ sortAz WRITE setSortAz NOTIFY sortAzChanged)
    Q_PROPERTY(bool mergeAsSeries READ mergeAsSeries WRITE setMergeAsSeries NOTIFY mergeAsSeriesChanged)
    Q_PROPERTY(bool mergeOffered READ mergeOffered NOTIFY selectionChanged)
    Q_PROPERTY(bool gatheringEpisodes READ gatheringEpisodes NOTIFY gatheringEpisodesChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY closed)
public:
    enum class RowKind { foldersHeader, filesHeader, folder, file, episode, folderSpinner, folderError,
                         folderSelectAll, loadMore, loadMoreSpinner };
    Q_ENUM(RowKind)
    enum class LoadStatus { idle, loading, loaded, error };

    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        ItemIdRole,   // the file's or the folder's id
        GroupIdRole,  // the folder a row belongs to (its episodes and their rows)
        NameRole,
        SizeTextRole,     // a file's size ("1.5 GB"); empty when unknown
        LoadedCountRole,  // a folder's loaded episodes (folder and select-all rows)
        EpisodeCountRole, // a folder's known episode count; -1 when unknown
        FormatRole,   // "MP4", "MKV", ... for files
        CheckedRole,
        ExpandedRole,
        LoadingRole,
        HasCheckboxRole,
    };

    // One page of a folder's episodes (ResolverService::listEpisodesPage).
    using PageLister = std::function<QCoro::Task<EpisodesPage>(MediaGroup group, std::optional<QString> skipToken)>;

    FileSelection(ResolverResult result, QString title, std::optional<QString> sourceCode,
                  std::optional<PostMeta> meta, PageLister lister, HomeNotifier *library, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString title() const { return m_title; }
    bool codeMode() const { return m_sourceCode.has_value(); }
    int totalTopLevel() const { return int(m_result.files.size() + m_result.groups.size()); }
    int totalSelected() const;
    bool allSelected() const;
    bool sortAz() const { return m_sortAz; }
    void setSortAz(bool on);
    bool mergeAsSeries() const { return m_mergeAsSeries; }
    void setMergeAsSeries(bool on);
    // Folder mode, while more than one file or episode is chosen.
    bool mergeOffered() const;
    bool gatheringEpisodes() const { return m_gathering; }
    bool isOpen() const { return !m_closed; }

    Q_INVOKABLE void toggleFile(const QString &id);
    Q_INVOKABLE void toggleGroup(const QString &id);
    Q_INVOKABLE void toggleChild(const QString &id);
    Q_INVOKABLE void toggleExpand(const QString &groupId);
    // The first page of a folder, or with `loadMore` its next page; nothing while it loads.
    Q_INVOKABLE void loadChildren(const QString &groupId, bool loadMore = false);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void deselectAll();
    // A folder's select-all row: removes its loaded episodes when all are chosen, else adds them all.
    Q_INVOKABLE void toggleFolderChildren(const QString &groupId);
    Q_INVOKABLE void toggleAllSelected() { allSelected() ? deselectAll() : selectAll(); }
    // Adds the choice to the library and closes the sheet; may ask for a series name first.
    Q_INVOKABLE void confirm();
    // Answers the series name dialog: the name, or an empty text when it was cancelled.
    Q_INVOKABLE void answerSeriesName(const QString &name);
    // Closes the sheet without adding anything (pages still loading are dropped).
    Q_INVOKABLE void close();

    // For tests and the intake: the confirmation as an operation that finishes when it is done.
    QCoro::Task<> confirmAndWait();

    const QSet<QString> &selectedFileIds() const { return m_selectedFileIds; }
    const QStringList &selectedGroupIds() const { return m_selectedGroupIds; }
    const QSet<QString> &selectedChildIds() const { return m_selectedChildIds; }
    LoadStatus loadStatus(const QString &groupId) const { return m_loadStatus.value(groupId, LoadStatus::idle); }
    QList<MediaFile> children(const QString &groupId) const { return m_children.value(groupId); }
    bool isExpanded(const QString &groupId) const { return m_expandedGroupIds.contains(groupId); }

Q_SIGNALS:
    void selectionChanged();
    void sortAzChanged();
    void mergeAsSeriesChanged();
    void gatheringEpisodesChanged();
    // The sheet asks the user for the name of the merged series (the title as a start).
    void seriesNameRequested(const QString &suggestion);
    void closed();
    // A page finished loading or failed (tests wait for it).
    void folderLoadFinished(const QString &groupId);

private:
    struct Row {
        RowKind kind;
        QString key;
        QString itemId;
        QString groupId;
        QString name;
        QString sizeText;
        int loadedCount = 0;
        int episodeCount = -1;
        QString format;
        bool checked = false;
        bool expanded = false;
        bool loading = false;
        bool hasCheckbox = false;
    };

    QCoro::Task<> runLoadChildren(QString groupId, bool loadMore);
    QCoro::Task<> runConfirm();
    QCoro::Task<QList<MediaFile>> gatherMergedEpisodes();
    const MediaGroup *groupById(const QString &id) const;
    QList<MediaFile> chosenFiles() const;
    Row fileRow(const MediaFile &file, RowKind kind, const QString &groupId, bool checked) const;
    QList<Row> buildRows() const;
    void refresh();
    void finish();

    ResolverResult m_result;
    QString m_title;
    std::optional<QString> m_sourceCode;
    std::optional<PostMeta> m_meta;
    PageLister m_lister;
    HomeNotifier *m_library;

    QSet<QString> m_selectedFileIds;
    QStringList m_selectedGroupIds; // in the order the ids entered the set
    QSet<QString> m_expandedGroupIds;
    QHash<QString, LoadStatus> m_loadStatus;
    QHash<QString, QList<MediaFile>> m_children;
    QHash<QString, std::optional<QString>> m_nextSkipToken;
    QSet<QString> m_selectedChildIds;
    bool m_sortAz = true;
    bool m_mergeAsSeries = false;
    bool m_gathering = false;
    bool m_confirming = false;
    bool m_closed = false;
    std::optional<OneShot<QString>> m_seriesName;
    QList<Row> m_rows;
};
