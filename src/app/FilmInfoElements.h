#pragma once

// The film-info and episode-list screens' state, made by QML (`FilmInfoView {}`,
// `EpisodeListPager {}`) on the running program's services.

#include "features/episode_list/EpisodeListPager.h"
#include "features/film_info/FilmInfoView.h"

#include <QtQml/qqmlregistration.h>

class QmlFilmInfoView : public FilmInfoView {
    Q_OBJECT
    QML_NAMED_ELEMENT(FilmInfoView)
public:
    explicit QmlFilmInfoView(QObject *parent = nullptr);
};

class QmlEpisodeListPager : public EpisodeListPager {
    Q_OBJECT
    QML_NAMED_ELEMENT(EpisodeListPager)
public:
    explicit QmlEpisodeListPager(QObject *parent = nullptr);
};
