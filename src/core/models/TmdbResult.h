#pragma once

#include "core/models/ReadResult.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Another candidate of the same metadata lookup.
struct TmdbAlternative {
    QString title;
    std::optional<QString> year; // first four characters of the release or first-air date
    std::optional<QString> posterPath; // relative to the image service
    std::optional<QString> backdropPath;
    std::optional<QString> overview;
    std::optional<double> voteAverage;
    QStringList cast; // at most 10 names
    QStringList genres;

    static ReadResult<TmdbAlternative> fromJson(const QJsonValue &json);

    // Full image addresses under the image service base (AppSettings::imageServiceBaseUrl).
    std::optional<QString> posterUrl(const QString &imageServiceBase) const;
    std::optional<QString> backdropUrl(const QString &imageServiceBase) const;
    std::optional<QString> posterThumbUrl(const QString &imageServiceBase) const;
};

// A metadata match returned by the back end's lookup. Read only; never written. Reading is lenient
// about lists, cast members and genres; it fails only on a title or scalar field of the wrong type.
struct TmdbResult {
    std::optional<qint64> id;
    QString title;
    std::optional<QString> overview;
    std::optional<QString> year;
    std::optional<double> voteAverage;
    std::optional<QString> posterPath;
    std::optional<QString> backdropPath;
    QStringList cast;
    QStringList genres;
    QList<TmdbAlternative> alternatives;

    // The details are the "result" object when there is one, else the given object itself;
    // alternatives come from the given object's "alternatives".
    static ReadResult<TmdbResult> fromJson(const QJsonValue &json);
    static ReadResult<TmdbResult> fromJsonString(const QString &text);

    std::optional<QString> posterUrl(const QString &imageServiceBase) const;
    std::optional<QString> backdropUrl(const QString &imageServiceBase) const;
};
