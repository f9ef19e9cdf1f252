#pragma once

#include "core/services/LibrarySync.h"
#include "core/models/MediaEnums.h"
#include "core/storage/Credentials.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// The host accounts the user's cloud document carries next to the library, by host, each account's
// values in the order of the host's fields (SourceHosts). A host is present only when its account
// is complete: a push writes the ones this device has, a pull suggests the ones it finds.
using CloudCredentials = QMap<SourceHost, QStringList>;

// One signed-in device of the account, as listed in the login history.
struct LoginSessionRecord {
    QString deviceId;
    QString appLabel;
    QString platformLabel;
    QDateTime updatedAt; // the start of the epoch when the document has none
};

// Records of the cloud document that could not be written or read, for the caller's log.
struct SkippedRecords {
    int count = 0;
    QString first; // the list and the reason of the first one
};

// The user's cloud documents as the document database's REST interface writes and reads them: the
// app document (library lists and host accounts) and one login-session document per device. Pure
// functions: no network, no store, no log.
namespace CloudDocumentCodec {

QString appDocumentPath(const QString &uid);
QString sessionsPath(const QString &uid);
QString sessionDocumentPath(const QString &uid, const QString &deviceId);

// The app document's body of a push: both lists and each present host's fields. A record whose JSON
// form cannot be typed stays out (counted in `skipped`) rather than spoiling the whole body. The
// records of the cloud copy this version could not read (`kept`, as libraryFromFields found them)
// follow the library's records unchanged, so that a push never erases what it does not understand;
// a list the cloud copy holds in another shape (`kept.otherShapes`) is not written at all.
QByteArray pushBody(const QList<MediaFile> &files, const QList<MediaGroup> &groups,
                    const CloudCredentials &credentials, SkippedRecords *skipped = nullptr,
                    const UnreadableRecords &kept = {});
// The fields a push replaces: both lists (but those of another shape in the cloud copy) and the
// present hosts' fields, nothing else.
QStringList updateMask(const CloudCredentials &credentials, const UnreadableRecords &kept = {});

// The library of an app document's "fields"; records that cannot be read are counted in `dropped`
// and kept in their stored form in the library's unreadable lists, and a list field holding another
// kind of value is named in its otherShapes.
CloudLibrary libraryFromFields(const QJsonObject &fields, SkippedRecords *dropped = nullptr);
// The complete host accounts of an app document's "fields": every field of a host must be non-empty
// text, or that host counts as absent.
CloudCredentials credentialsFromFields(const QJsonObject &fields);

// A login-session document's body.
QByteArray loginSessionBody(const QString &appLabel, const QString &platformLabel, const QDateTime &updatedAt);
// The session documents of a collection listing, newest first.
QList<LoginSessionRecord> loginSessionsFromListing(const QJsonObject &listing);

} // namespace CloudDocumentCodec
