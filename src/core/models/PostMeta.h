#pragma once

#include "core/models/ReadResult.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// What the back end returns for a catalogue code: the file server and folder of the post and its
// catalogue details. Read only; never written.
struct PostMeta {
    QString server;   // key of the back-end file server
    QString linkPath; // folder path on that server, normalised
    std::optional<QString> title;
    std::optional<QString> cover;
    std::optional<QString> backdrop;
    std::optional<QString> description;
    QStringList genre;
    std::optional<QString> info;
    QStringList artist;
    std::optional<QString> publisher;
    std::optional<int> year;
    std::optional<double> rating;
    std::optional<int> totalEpisodes;

    // Accepts the flat form ("server" and "link_path" at the top) and the document form of the cloud
    // document database ("fields" with "server" and "link_path" string values). Anything else fails
    // with "Cannot parse PostMeta from: " and the JSON text of the value.
    static ReadResult<PostMeta> fromJson(const QJsonValue &json);
    static ReadResult<PostMeta> fromJsonString(const QString &text);

    // Runs of "/" become one "/", then one trailing "/" is removed.
    static QString normalizePath(const QString &path);
    // A list gives its elements' text forms; a non-empty string holding a JSON list gives that list's
    // elements' text forms; anything else gives an empty list.
    static QStringList stringList(const QJsonValue &value);
};
