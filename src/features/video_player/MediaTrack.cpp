/*
 * Turns the engine's track list, already converted to Qt values, into track records.
 * listFromEngine keeps the order of the list and hands each element's map to fromEngine, where an
 * absent key ends up as an empty string or false.
 */
#include "features/video_player/MediaTrack.h"

MediaTrack MediaTrack::fromEngine(const QVariantMap &entry)
{
    MediaTrack track;
    // An absent or non-numeric id becomes "0", since toLongLong gives 0 then. It can't become
    // "auto" or "no", so isPseudo stays false.
    track.id = QString::number(entry.value(QStringLiteral("id")).toLongLong());
    track.type = entry.value(QStringLiteral("type")).toString();
    track.title = entry.value(QStringLiteral("title")).toString();
    track.language = entry.value(QStringLiteral("lang")).toString();
    track.codec = entry.value(QStringLiteral("codec")).toString();
    track.decoder = entry.value(QStringLiteral("decoder-desc")).toString();
    track.selected = entry.value(QStringLiteral("selected")).toBool();
    track.external = entry.value(QStringLiteral("external")).toBool();
    return track;
}

QList<MediaTrack> MediaTrack::listFromEngine(const QVariant &trackList)
{
    QList<MediaTrack> tracks;
    const QVariantList entries = trackList.toList();
    tracks.reserve(entries.size());
    for (const QVariant &entry : entries)
        tracks.append(fromEngine(entry.toMap()));
    return tracks;
}
