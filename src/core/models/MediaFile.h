#pragma once

#include "core/models/KeptFields.h"
#include "core/models/MediaEnums.h"
#include "core/models/ReadResult.h"
#include "core/models/SourceAddresses.h"
#include "core/utils/LocalDateTime.h"

#include <QJsonObject>
#include <QString>
#include <chrono>
#include <optional>

class JsonTextValue;
class JsonWriter;

// A playable file of the library. An immutable value: fields are not changed after creation; a
// changed record is made with copyWith. `id` is the SHA-1 of `path` (see MediaGroup::idFromPath),
// computed by whoever creates the record.
struct MediaFile {
    QString id;
    QString name; // as the source lists it, with extension
    QString path; // source path: local path, address, "fshare:file:...", "webdav:...", ...
    qint64 size = 0; // bytes; 0 when the source does not tell
    FileFormat format = FileFormat::mp4;
    FileCategory category = FileCategory::movie;
    std::optional<std::chrono::microseconds> duration;
    StoredDateTime addedAt;
    std::optional<QString> serverKey; // back-end file server that serves `path`
    std::optional<QString> coverPath;
    std::optional<QString> title; // display title replacing the file name
    std::optional<QString> sourceCode; // the code the file was resolved from
    // What the stored form held that this version does not understand, written back as it came. An
    // unknown format or category shows as the default above and is written back while that stays.
    KeptFields kept;

    struct Changes {
        std::optional<QString> path;
        std::optional<QString> coverPath;
        std::optional<QString> sourceCode;
    };
    // A copy with the given fields replaced; absent ones keep their value (none can be cleared).
    MediaFile copyWith(const Changes &changes) const;

    // Ordered JSON: keys in field order, optional ones only when present.
    void writeJson(JsonWriter &writer) const;
    QString toJsonString() const;
    QJsonObject toJson() const;
    static ReadResult<MediaFile> fromJson(const QJsonValue &json);
    static ReadResult<MediaFile> fromJson(const JsonTextValue &json); // the same rules, read from text
    static ReadResult<MediaFile> fromJsonString(const QString &text);
    static ReadResult<MediaFile> fromJsonUtf8(const QByteArray &text);

    // `title` when present, else the name without its extension.
    QString displayName() const;
    bool isFshare() const;
    bool isPikPak() const;
    bool isWebDav() const;
    bool isGoogleDrive(const SourceAddresses &addresses) const;
    // Whether an offline copy can be made: any file with a server key (even an empty one) or on
    // Fshare, PikPak, Google Drive or WebDAV.
    bool canDownload(const SourceAddresses &addresses) const;
    std::optional<SourceHost> sourceHost(const SourceAddresses &addresses) const;
};
