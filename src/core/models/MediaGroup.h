#pragma once

#include "core/models/MediaFile.h"

#include <QList>
#include <QStringList>

// A film or a series of the library. An immutable value (see MediaFile). `id` is
// idFromPath(folderPath); a group made from a single file takes the file's id and path instead.
struct MediaGroup {
    QString id;
    QString name;
    QString folderPath;
    QString serverKey; // "" when the group is not on a back-end file server
    std::optional<QString> coverPath;
    std::optional<QString> backdropPath;
    std::optional<QString> description;
    QStringList genre;
    std::optional<QString> info;
    QStringList artist;
    std::optional<QString> publisher;
    bool isMovie = false;
    StoredDateTime addedAt;
    std::optional<int> episodeCount;
    // The group's files when the library holds them itself (local, address, post and user groups);
    // none for folder groups whose episodes are listed on demand.
    std::optional<QList<MediaFile>> preloadedEpisodes;
    std::optional<QString> sourceCode;
    std::optional<int> year;
    std::optional<double> rating;
    std::optional<int> totalEpisodes;
    // What the stored form held that this version does not understand, written back as it came (a
    // genre that is not a list among it, until a list replaces it).
    KeptFields kept;

    struct Changes {
        std::optional<QString> name;
        std::optional<QString> coverPath;
        std::optional<QString> backdropPath;
        std::optional<QString> description;
        std::optional<QStringList> genre;
        std::optional<QStringList> artist;
        std::optional<int> episodeCount;
        std::optional<QList<MediaFile>> preloadedEpisodes;
        std::optional<QString> sourceCode;
        std::optional<int> year;
        std::optional<double> rating;
    };
    // A copy with the given fields replaced; absent ones keep their value. The identity fields and
    // the catalogue's info, publisher, isMovie, addedAt and totalEpisodes never change.
    MediaGroup copyWith(const Changes &changes) const;

    void writeJson(JsonWriter &writer) const;
    QString toJsonString() const;
    QJsonObject toJson() const;
    static ReadResult<MediaGroup> fromJson(const QJsonValue &json);
    static ReadResult<MediaGroup> fromJson(const JsonTextValue &json); // the same rules, read from text
    static ReadResult<MediaGroup> fromJsonString(const QString &text);
    static ReadResult<MediaGroup> fromJsonUtf8(const QByteArray &text);

    // Number of preloaded episodes when they are held, else the known episode count, else 0.
    int displayEpisodeCount() const;
    std::optional<SourceHost> sourceHost(const SourceAddresses &addresses) const;

    // SHA-1 of the UTF-8 bytes of `path` as 40 lower-case hexadecimal digits: the id of a group
    // (of its folder path) or of a file (of its path), equal on every device.
    static QString idFromPath(const QString &path);
};
