/*
 * Builds the audio and subtitle lists for QML from the player's tracks and passes the user's
 * selections back to the player. The lists are computed afresh on each read, and tracksChanged
 * tells bindings to read again, whether the player reported a change or the remembered "auto"
 * choice did. Each selection goes to the player first and is then recorded by noteChoice(), which
 * chosenTrack() consults to decide which entry is current. Subtitle changes also make the
 * controller, if there is one, apply its style again.
 */
#include "features/video_player/TrackSelector.h"

#include "core/utils/LocalFileUrls.h"
#include "features/video_player/MediaPlayer.h"
#include "features/video_player/TrackLabels.h"
#include "features/video_player/VideoPlayerController.h"

#include <QLoggingCategory>
#include <QVariantMap>

Q_DECLARE_LOGGING_CATEGORY(lcVideoPlayer)

namespace {
QStringList subAddCommand(const QString &path)
{
    // The "select" flag makes the engine switch to the added track at once instead of only listing
    // it.
    return {QStringLiteral("sub-add"), path, QStringLiteral("select")};
}
} // namespace

TrackSelector::TrackSelector(QObject *parent)
    : QObject(parent)
{
}

void TrackSelector::setPlayer(MediaPlayer *player)
{
    if (player == m_player)
        return;
    // Without this the previous player would go on triggering tracksChanged for lists that no
    // longer come from it.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    // An "auto" choice belongs to the player it was made on; carried over, it would tick "auto"
    // for a player that was never set to it.
    m_autoChosen.clear();
    if (m_player)
        connect(m_player, &MediaPlayer::tracksChanged, this, &TrackSelector::tracksChanged);
    Q_EMIT playerChanged();
    Q_EMIT tracksChanged();
}

void TrackSelector::setController(VideoPlayerController *controller)
{
    if (controller == m_controller)
        return;
    m_controller = controller;
    Q_EMIT controllerChanged();
}

QVariantList TrackSelector::audioEntries() const
{
    QVariantList entries;
    if (!m_player)
        return entries;
    const QString current = chosenTrack(QStringLiteral("audio"));
    for (const MediaTrack &track : m_player->tracksOfType(QStringLiteral("audio"))) {
        entries.append(QVariantMap{
            {QStringLiteral("id"), track.id},
            {QStringLiteral("label"), TrackLabels::trackLabel(track.title, track.language, track.id)},
            {QStringLiteral("current"), track.id == current},
        });
    }
    return entries;
}

QVariantList TrackSelector::subtitleEntries() const
{
    MediaTrackList tracks = m_player ? m_player->tracksOfType(QStringLiteral("sub")) : MediaTrackList{};
    // The list needs an off entry even without a player or subtitle tracks. One is added only when
    // the player's list lacks it, so "no" is not added twice.
    const bool hasOff = std::any_of(tracks.cbegin(), tracks.cend(), [](const MediaTrack &t) { return t.id == QLatin1String("no"); });
    if (!hasOff)
        tracks.prepend(MediaTrack::pseudo(QStringLiteral("no"), QStringLiteral("sub")));
    const QString current = m_player ? chosenTrack(QStringLiteral("sub")) : QStringLiteral("no");
    QVariantList entries;
    for (const MediaTrack &track : tracks) {
        entries.append(QVariantMap{
            {QStringLiteral("id"), track.id},
            {QStringLiteral("label"), TrackLabels::trackLabel(track.title, track.language, track.id)},
            {QStringLiteral("badge"), track.isPseudo() ? QString() : TrackLabels::subFormatLabel(track)},
            {QStringLiteral("current"), track.id == current},
        });
    }
    return entries;
}

// Needs a player: m_player is used unchecked, so callers test it first.
QString TrackSelector::chosenTrack(const QString &type) const
{
    if (m_autoChosen.contains(type))
        return QStringLiteral("auto");
    return m_player->currentTrack(type);
}

// Records whether the last choice for this type was "auto"; any other id, even an empty one,
// clears the mark. Going from "auto" to track "2" when the engine already plays 2 changes only the
// mark, so the signal has to come from here for the tick to move. Going from "1" to "2" leaves the
// mark alone and emits nothing here.
void TrackSelector::noteChoice(const QString &type, const QString &id)
{
    const bool wasAuto = m_autoChosen.contains(type);
    if (id == QLatin1String("auto"))
        m_autoChosen.insert(type);
    else
        m_autoChosen.remove(type);
    // The engine may keep the track it had, and then reports no change.
    if (wasAuto != m_autoChosen.contains(type))
        Q_EMIT tracksChanged();
}

bool TrackSelector::audioAvailable() const
{
    return m_player && m_player->tracksOfType(QStringLiteral("audio")).size() >= 2;
}

bool TrackSelector::subtitlesOff() const
{
    if (!m_player)
        return true;
    const MediaTrackList tracks = m_player->tracksOfType(QStringLiteral("sub"));
    // Pseudo entries do not count, so a list holding only "auto" and "no" reads as off whatever
    // the current track is.
    const bool anyReal = std::any_of(tracks.cbegin(), tracks.cend(), [](const MediaTrack &t) { return !t.isPseudo(); });
    return !anyReal || m_player->currentTrack(QStringLiteral("sub")) == QLatin1String("no");
}

void TrackSelector::selectAudio(const QString &id)
{
    if (!m_player)
        return;
    m_player->setAudioTrack(id);
    noteChoice(QStringLiteral("audio"), id);
}

void TrackSelector::selectSubtitle(const QString &id)
{
    if (!m_player)
        return;
    m_player->setSubtitleTrack(id);
    noteChoice(QStringLiteral("sub"), id);
    if (m_controller)
        m_controller->reapplySubtitleStyle();
}

// The returned task is dropped, so the caller is not told the outcome. Input that yields no local
// path is ignored.
void TrackSelector::addSubtitleFile(const QString &pathOrUrl)
{
    const QString path = LocalFileUrls::localPathOf(pathOrUrl);
    if (path.isEmpty())
        return;
    loadSubtitleFile(path);
}

// Answers false without a player, when the engine refuses the file, or when this object is
// destroyed during the wait. The path is read only before the first suspension.
QCoro::Task<bool> TrackSelector::loadSubtitleFile(const QString &path)
{
    // The object can be destroyed while the command is pending, and a plain this would not reveal
    // it.
    QPointer<TrackSelector> self(this);
    QPointer<MediaPlayer> player(m_player);
    if (!player)
        co_return false;
    const int rc = co_await player->command(subAddCommand(path));
    // Has to come before any member is used, since the code below reads this object's state.
    if (!self)
        co_return false;
    if (rc < 0) {
        qCDebug(lcVideoPlayer) << "[VideoPlayer] subtitle file not loaded, engine error" << rc;
        co_return false;
    }
    // The empty id stands for no particular track; it only clears an earlier "auto", so that the
    // tick follows the engine's current track.
    noteChoice(QStringLiteral("sub"), QString()); // the file's track is now the one chosen
    if (m_controller)
        m_controller->reapplySubtitleStyle();
    co_return true;
}
