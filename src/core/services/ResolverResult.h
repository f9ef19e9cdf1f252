#pragma once

#include "core/models/MediaGroup.h"

#include <QList>
#include <optional>

// What a code or a folder link resolves to: the video files of the folder and its sub-folders,
// each in the order the host listed them. Sub-folders are listed later, on demand.
struct ResolverResult {
    QList<MediaFile> files;
    QList<MediaGroup> groups;

    bool isEmpty() const { return files.isEmpty() && groups.isEmpty(); }
};

// One page of a group's episodes and the token of the next page (none after the last page).
struct EpisodesPage {
    QList<MediaFile> episodes;
    std::optional<QString> nextSkipToken;
};
