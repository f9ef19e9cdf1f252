#pragma once

#include "core/models/MediaGroup.h"
#include "core/services/ResolverResult.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class HomeNotifier;
class VideoPlayerRegistry;

// The state of the plain episode list of a group: its own list, loaded page by page (or the
// group's own episodes, all at once), as rows for QML, and the hand-over of a row to the player
// with this list as the playlist.
class EpisodeListPager : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupChanged)
    Q_PROPERTY(bool found READ found NOTIFY groupChanged)
    Q_PROPERTY(QString name READ name NOTIFY groupChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    using PageLister = std::function<QCoro::Task<EpisodesPage>(MediaGroup group, std::optional<QString> skipToken)>;
    struct Dependencies {
        PageLister listPage;
        HomeNotifier *home = nullptr;
        VideoPlayerRegistry *players = nullptr;
        // "Load failed" in the language in effect (the error reads it + ": " + the failure).
        std::function<QString()> loadFailedText;
    };
    enum Role { FileIdRole = Qt::UserRole + 1, NumberRole, TitleRole, SizeRole, FormatRole, PathRole, FileJsonRole };

    explicit EpisodeListPager(Dependencies dependencies, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString groupId() const { return m_groupId; }
    // Takes the group from MediaGroupRegistry: its own episodes, else the first page.
    void setGroupId(const QString &id);
    bool found() const { return m_group.has_value(); }
    QString name() const { return m_group ? m_group->name : QString(); }
    bool isLoading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    QString error() const { return m_error; }
    const QList<MediaFile> &episodes() const { return m_episodes; }

    // The next page, when there is a group and none is loading.
    Q_INVOKABLE void loadPage();
    Q_INVOKABLE QString episodePath(int row) const;
    // This list as the playlist with the row playing; answers the id for the player route.
    Q_INVOKABLE QString prepareEpisode(int row);

Q_SIGNALS:
    void groupChanged();
    void countChanged();
    void isLoadingChanged();
    void hasMoreChanged();
    void errorChanged();

private:
    QCoro::Task<> runLoad();
    void setLoading(bool loading);
    void setError(const QString &error);

    Dependencies m_deps;
    QString m_groupId;
    std::optional<MediaGroup> m_group;
    QList<MediaFile> m_episodes;
    bool m_loading = false;
    bool m_hasMore = false;
    std::optional<QString> m_nextSkipToken;
    QString m_error;
};
