#pragma once

#include "features/film_info/FilmInfoItemsModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class FilmInfoHolders;
class FilmInfoNotifier;
class HomeNotifier;
class TmdbMetaSearch;

// The film-info screen's view of its group's state holder: set `groupId` and it watches that
// group's holder (FilmInfoHolders) until it goes away. One value per property, each with its own
// change signal sent only when that value changed; the episode rows as a list model.
class FilmInfoView : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(bool found READ found NOTIFY groupChanged)
    Q_PROPERTY(QString name READ name NOTIFY groupChanged)
    Q_PROPERTY(QString coverPath READ coverPath NOTIFY groupChanged)
    Q_PROPERTY(QString backdropPath READ backdropPath NOTIFY groupChanged)
    Q_PROPERTY(QString description READ description NOTIFY groupChanged)
    Q_PROPERTY(QString publisher READ publisher NOTIFY groupChanged)
    Q_PROPERTY(QString info READ info NOTIFY groupChanged)
    Q_PROPERTY(QStringList genres READ genres NOTIFY groupChanged)
    Q_PROPERTY(QString cast READ cast NOTIFY groupChanged)
    Q_PROPERTY(int year READ year NOTIFY groupChanged)             // 0 when unknown
    Q_PROPERTY(double rating READ rating NOTIFY groupChanged)      // -1 when unknown
    Q_PROPERTY(int totalEpisodes READ totalEpisodes NOTIFY groupChanged) // 0 when unknown
    Q_PROPERTY(int episodeCount READ episodeCount NOTIFY episodeCountChanged)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY filteredCountChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY seasonsChanged)
    Q_PROPERTY(int selectedSeason READ selectedSeason NOTIFY selectedSeasonChanged) // 0: all seasons
    Q_PROPERTY(int sortOrder READ sortOrder NOTIFY sortOrderChanged) // FilmSortOrder
    Q_PROPERTY(bool isDownloadingAll READ isDownloadingAll NOTIFY downloadAllChanged)
    Q_PROPERTY(int dlAllDone READ dlAllDone NOTIFY downloadAllChanged)
    Q_PROPERTY(int dlAllTotal READ dlAllTotal NOTIFY downloadAllChanged)
    Q_PROPERTY(int resumeIndex READ resumeIndex NOTIFY resumeIndexChanged) // -1: nothing to resume
    Q_PROPERTY(bool fetchingMetadata READ fetchingMetadata NOTIFY fetchingMetadataChanged)
    Q_PROPERTY(FilmInfoItemsModel *items READ items CONSTANT)
public:
    FilmInfoView(FilmInfoHolders *holders, HomeNotifier *home, QObject *parent = nullptr);
    ~FilmInfoView() override;

    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &id);
    FilmInfoNotifier *holder() const;

    bool found() const;
    QString name() const;
    QString coverPath() const;
    QString backdropPath() const;
    QString description() const;
    QString publisher() const;
    QString info() const;
    QStringList genres() const;
    QString cast() const;
    int year() const;
    double rating() const;
    int totalEpisodes() const;
    int episodeCount() const;
    int filteredCount() const { return m_filteredCount; }
    bool isLoading() const;
    bool hasMore() const;
    QString errorMessage() const;
    QVariantList seasons() const;
    int selectedSeason() const;
    int sortOrder() const;
    bool isDownloadingAll() const;
    int dlAllDone() const;
    int dlAllTotal() const;
    int resumeIndex() const { return m_resumeIndex; }
    bool fetchingMetadata() const { return m_fetchingMetadata; }
    FilmInfoItemsModel *items() const { return m_items; }

    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void selectSeason(int season); // 0: all seasons
    Q_INVOKABLE void setSortOrder(int order);
    Q_INVOKABLE void downloadAll();
    // The episode the watch button plays: the resume choice, else the first; -1 without episodes.
    Q_INVOKABLE int watchIndex() const;
    Q_INVOKABLE QString episodePath(int index) const;
    // Registers the load-order playlist and the file and answers the id to push to the player.
    Q_INVOKABLE QString prepareEpisode(int index);
    Q_INVOKABLE void refreshAfterPlayback();
    // The metadata button: looks the group up and answers with `metadataFound(search)` (the sheet's
    // state, which this view owns until the next fetch) or `metadataFailed(text)`. Ignored while a
    // fetch is under way.
    Q_INVOKABLE void fetchMetadata();
    // The user's choice in the sheet of the last fetch.
    Q_INVOKABLE void applyAlternative(int index);

Q_SIGNALS:
    void groupIdChanged();
    void groupChanged();
    void episodeCountChanged();
    void filteredCountChanged();
    void isLoadingChanged();
    void hasMoreChanged();
    void errorMessageChanged();
    void seasonsChanged();
    void selectedSeasonChanged();
    void sortOrderChanged();
    void downloadAllChanged();
    void resumeIndexChanged();
    void fetchingMetadataChanged();
    void metadataFound(TmdbMetaSearch *search);
    void metadataFailed(const QString &text);

private:
    void show(const FilmInfoState &previous);
    void updateResume();
    QCoro::Task<> runFetch();
    const FilmInfoState *state() const;

    FilmInfoHolders *m_holders;
    QPointer<HomeNotifier> m_home;
    QString m_groupId;
    QPointer<FilmInfoNotifier> m_holder;
    FilmInfoItemsModel *m_items;
    int m_filteredCount = 0;
    int m_resumeIndex = -1;
    bool m_fetchingMetadata = false;
    QPointer<TmdbMetaSearch> m_search;
};
