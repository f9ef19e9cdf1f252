#pragma once

// The offline-copy state holders that QML creates itself (`EpisodeDownloadState {}`,
// `DownloadsSectionState {}`), made here with the running program's services.

#include "features/film_info/EpisodeDownloadState.h"
#include "features/settings/sections/DownloadsSectionState.h"

#include <QtQml/qqmlregistration.h>

class QmlEpisodeDownloadState : public EpisodeDownloadState {
    Q_OBJECT
    QML_NAMED_ELEMENT(EpisodeDownloadState)
public:
    explicit QmlEpisodeDownloadState(QObject *parent = nullptr);
};

class QmlDownloadsSectionState : public DownloadsSectionState {
    Q_OBJECT
    QML_NAMED_ELEMENT(DownloadsSectionState)
public:
    explicit QmlDownloadsSectionState(QObject *parent = nullptr);
};
