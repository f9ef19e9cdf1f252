#pragma once

#include "core/models/MediaFile.h"

#include <QCoroTask>
#include <QList>
#include <vector>

// The sub-folder expansion of the drives: a folder group's episodes are the folder's own video
// files followed by those of its direct sub-folders, which are listed at the same time. Deeper
// folders are never visited.
namespace FolderExpansion {

// The depth of a folder's direct sub-folders (the folder itself is depth 1).
inline constexpr int kDeepest = 2;

// Waits for every listing (each already started, so they run at the same time) and answers their
// files in the order given. When any failed, the first failure in that order is thrown, after all
// of them have ended.
QCoro::Task<QList<MediaFile>> joinInOrder(std::vector<QCoro::Task<QList<MediaFile>>> listings);

} // namespace FolderExpansion
