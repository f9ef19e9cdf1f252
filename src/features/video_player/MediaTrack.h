#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// One entry of the engine's track list. Besides the file's tracks the lists offered to the user
// hold two pseudo-tracks: "auto" (the engine chooses) and "no" (off).
struct MediaTrack {
    QString id; // the engine's track id as text, or "auto" / "no"
    QString type; // "video", "audio" or "sub"
    QString title;
    QString language;
    QString codec;
    QString decoder; // the decoder's description, when the engine gives one
    bool selected = false;
    bool external = false;

    bool isPseudo() const { return id == QLatin1String("auto") || id == QLatin1String("no"); }
    static MediaTrack pseudo(const QString &id, const QString &type) { return {id, type, {}, {}, {}, {}, false, false}; }
    // From one element of the engine's "track-list" property.
    static MediaTrack fromEngine(const QVariantMap &entry);
    // The whole "track-list" property, one track per element (none when it is not a list).
    static QList<MediaTrack> listFromEngine(const QVariant &trackList);
};

using MediaTrackList = QList<MediaTrack>;
