#pragma once

#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// The films and groups of the cloud copy of the library.
struct CloudLibrary {
    QList<MediaFile> files;
    QList<MediaGroup> groups;
};

// How one push ended. A push never throws; a refused or failed write is reported here (and logged
// by the service) so that the library can show that the cloud copy is behind.
struct PushResult {
    enum class Status { written, notSignedIn, failed };
    Status status = Status::notSignedIn;
    QString error; // for failed: the status and the service's own explanation

    bool failed() const { return status == Status::failed; }
};

// What the library store needs of the cloud sync: whether someone is signed in, writing the library
// to the user's cloud document, and reading it back. Implementations never throw.
class LibrarySync {
public:
    virtual ~LibrarySync() = default;

    virtual QCoro::Task<bool> isLoggedIn() = 0;
    virtual QCoro::Task<PushResult> push(QList<MediaFile> files, QList<MediaGroup> groups) = 0;
    // None when nobody is signed in, the user has no cloud document yet, or it cannot be read.
    virtual QCoro::Task<std::optional<CloudLibrary>> pull() = 0;
};
