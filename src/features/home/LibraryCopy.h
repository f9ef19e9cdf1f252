#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <optional>

// Places a chosen local file in the library folder. Runs on a worker thread (it reads and writes
// whole files); touches no object of the interface thread.
//
// The copy keeps the file's name. When the folder already holds a different file of that name, the
// copy gets the first free name "Name (2).mkv", "Name (3).mkv", ... and the other file is never
// overwritten. When the folder already holds the very same file (same size and bytes) under the name
// or one of its numbered names, nothing is copied and that copy is used again, so the same file
// imported twice keeps one path and so one record. A file already inside the folder stays where it is.
namespace LibraryCopy {

struct Progress {
    std::atomic<qint64> copiedBytes{0};
    std::atomic<qint64> totalBytes{0};
    std::atomic<bool> cancelled{false};
};

struct Placed {
    QString path;   // the copy in the library folder
    QString error;  // why nothing was placed (then `path` is empty)
};

Placed place(const QString &source, const QString &folder, Progress *progress = nullptr);

// Whether two files hold the same bytes (compared in full, block by block).
bool sameContent(const QString &a, const QString &b);

} // namespace LibraryCopy
