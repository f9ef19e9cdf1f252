#pragma once

#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// Records of the cloud copy this version cannot read (written by a newer version on another device,
// or damaged), in the form they were stored: kept, and written back unchanged by every push, so that
// this device never erases what it does not understand.
struct UnreadableRecords {
    QList<QJsonValue> files;
    QList<QJsonValue> groups;
    // The lists ("files", "groups") the cloud copy holds as another kind of value than a list, with
    // that kind ("mapValue"): left untouched by every push rather than replaced.
    QMap<QString, QString> otherShapes;

    bool isEmpty() const { return files.isEmpty() && groups.isEmpty() && otherShapes.isEmpty(); }
    bool operator==(const UnreadableRecords &) const = default;
    // A compact JSON object {"files":[...],"groups":[...],"otherShapes":{...}}, and back (an
    // unreadable text gives none).
    QByteArray toJson() const;
    static UnreadableRecords fromJson(const QByteArray &json);
};

// The films and groups of the cloud copy of the library.
struct CloudLibrary {
    QList<MediaFile> files;
    QList<MediaGroup> groups;
    UnreadableRecords unreadable;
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
    // `kept` goes to the document unchanged beside the lists (see UnreadableRecords).
    virtual QCoro::Task<PushResult> push(QList<MediaFile> files, QList<MediaGroup> groups, UnreadableRecords kept) = 0;
    // None when nobody is signed in, the user has no cloud document yet, or it cannot be read.
    virtual QCoro::Task<std::optional<CloudLibrary>> pull() = 0;
};
