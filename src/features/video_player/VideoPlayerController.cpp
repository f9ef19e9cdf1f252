/*
 * Runs one playback as a chain of coroutines over a single player. init() loads the subtitle
 * settings, opens the file, applies the subtitle properties, starts the save timer and then seeks
 * to the saved position. The controller can be deleted or disposed during a co_await, so a
 * QPointer and m_disposed are tested before members are used again. The timer, the screen and
 * dispose() all store the position through saveValues(). dispose() sets m_disposed first, which
 * silences later saves and engine callbacks.
 */
#include "features/video_player/VideoPlayerController.h"

#include "core/library/FileMarks.h"
#include "core/models/ReadingProgress.h"
#include "core/storage/PreferencesStore.h"
#include "core/utils/OneShot.h"
#include "features/video_player/MediaPlayer.h"
#include "features/video_player/PlayerClock.h"

#include <mpv/client.h>
#include <QLoggingCategory>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcVideoPlayer)

namespace {

const QString kSubFontSizeKey = QStringLiteral("sub_font_size");
const QString kSubBgEnabledKey = QStringLiteral("sub_bg_enabled");
const QString kSubBackColor = QStringLiteral("#E6000000"); // black at about 90 % opacity
const QString kNoBackColor = QStringLiteral("#00000000");

// Older engines know some subtitle settings under earlier names.
QString earlierName(const QString &name)
{
    if (name == QLatin1String("embedded-fonts"))
        return QStringLiteral("embeddedfonts");
    // An empty result means there is no earlier name, so setSubtitleProperty() makes no second
    // attempt.
    return {};
}

// Returns the engine's result code, where a negative value is an error. Only "property not found"
// leads to a second try: "embedded-fonts" is then sent as "embeddedfonts", while "sub-ass" has no
// earlier name and its error is returned. The arguments are taken by value so that they live in
// the coroutine frame across the waits.
QCoro::Task<int> setSubtitleProperty(QPointer<MediaPlayer> player, QString name, QString value)
{
    if (!player)
        co_return MPV_ERROR_UNINITIALIZED;
    int rc = co_await player->setProperty(name, value);
    const QString fallback = earlierName(name);
    // The player is tested again because it may have been destroyed during the first wait; the
    // first code is returned then.
    if (rc == MPV_ERROR_PROPERTY_NOT_FOUND && !fallback.isEmpty() && player)
        rc = co_await player->setProperty(fallback, value);
    co_return rc;
}

using PropertySteps = QList<QPair<QString, QString>>;

// What the player sets once the file is open, in order (the background style follows).
PropertySteps subtitleSetup(int fontSize)
{
    return {
        {QStringLiteral("sub-ass"), QStringLiteral("yes")},
        {QStringLiteral("sub-ass-override"), QStringLiteral("no")},
        {QStringLiteral("embedded-fonts"), QStringLiteral("yes")},
        {QStringLiteral("sub-font-size"), QString::number(fontSize)},
        {QStringLiteral("sub-scale-with-window"), QStringLiteral("yes")},
        {QStringLiteral("sub-ass-scale-with-window"), QStringLiteral("yes")},
        {QStringLiteral("demuxer-mkv-subtitle-preroll"), QStringLiteral("yes")},
    };
}

// What is set again after the user picks a subtitle track or loads a subtitle file.
PropertySteps subtitleRestyle()
{
    // Unlike the setup list, this one turns visibility on and leaves out the font size and the
    // subtitle preroll, which are not touched here.
    return {
        {QStringLiteral("sub-visibility"), QStringLiteral("yes")},
        {QStringLiteral("sub-ass"), QStringLiteral("yes")},
        {QStringLiteral("sub-ass-override"), QStringLiteral("no")},
        {QStringLiteral("embedded-fonts"), QStringLiteral("yes")},
        {QStringLiteral("sub-scale-with-window"), QStringLiteral("yes")},
        {QStringLiteral("sub-ass-scale-with-window"), QStringLiteral("yes")},
    };
}

} // namespace

// The player is a child of the controller and is deleted with it. Nothing is opened before init()
// runs.
VideoPlayerController::VideoPlayerController(Setup setup, MediaFile file, QMap<QString, QString> httpHeaders,
                                             QObject *parent)
    : QObject(parent)
    , m_file(std::move(file))
    , m_httpHeaders(std::move(httpHeaders))
    , m_player(new MediaPlayer(setup.mediaCacheDir, this))
    , m_preferences(setup.preferences)
    , m_library(setup.library)
    , m_resumeWait(setup.resumeWait)
{
}

VideoPlayerController::~VideoPlayerController() = default;

QString VideoPlayerController::title() const
{
    return m_file.displayName();
}

QString VideoPlayerController::clock(double seconds) const
{
    // The conversion drops the fraction, so 59.9 is shown as 59 seconds.
    return fmtTime(qint64(seconds));
}

QCoro::Task<void> VideoPlayerController::init()
{
    QPointer<VideoPlayerController> self(this);
    if (m_disposed)
        co_return;
    // Without a preferences store the member defaults stay: size 65 and no background.
    if (m_preferences) {
        const int size = int(m_preferences->getInt(kSubFontSizeKey).value_or(kDefaultSubFontSize));
        // A stored size outside 30 to 120 is pulled to the nearer limit: 200 becomes 120 and 10
        // becomes 30.
        m_subFontSize = std::clamp(size, kMinSubFontSize, kMaxSubFontSize);
        m_subBgEnabled = m_preferences->getBool(kSubBgEnabledKey).value_or(false);
        Q_EMIT subFontSizeChanged();
        Q_EMIT subBgEnabledChanged();
    }

    // Connected before open() so that errors reported while the file opens are passed on too. The
    // connection is kept for dispose() to cut.
    m_errorSubscription = connect(m_player, &MediaPlayer::errorOccurred, this, [this](const QString &text) {
        if (m_disposed)
            return;
        if (onError)
            onError(text);
        Q_EMIT errorOccurred(text);
    });

    double saved = 0.0;
    if (m_library) {
        // A failed read counts as no saved position: saved stays 0.0 and the file plays from the
        // beginning.
        try {
            saved = (co_await FileMarks::position(m_library, m_file.name)).value_or(0.0);
        } catch (const std::exception &e) {
            qCWarning(lcVideoPlayer).noquote() << "[VideoPlayer] reading the saved position failed:" << e.what();
        }
        if (!self || m_disposed)
            co_return;
    }
    // The comparison is strict: a saved 5 starts over, a saved 6 resumes.
    const bool resume = saved > kResumeThresholdSeconds;
    try {
        // A file that resumes opens paused, and plays once it stands at the saved position.
        co_await m_player->open(m_file.path, m_httpHeaders, !resume);
    } catch (const PlaybackError &) {
        if (!self || m_disposed)
            co_return; // closed while opening: nothing to report
        // Passed on to the caller: start() turns it into initFailed().
        throw;
    }
    if (!self || m_disposed)
        co_return;

    co_await configureSubtitle();
    if (!self || m_disposed)
        co_return;
    // The timer runs before the resume seek is done. A tick that finds the position still at 0
    // stores nothing, so the saved mark survives the wait.
    startPeriodicSave();
    subscribeCompletion();
    if (!resume)
        co_return;

    const double target = std::round(saved);
    qCDebug(lcVideoPlayer) << "[VideoPlayer] resuming at" << target << "s";
    co_await seekWhenReady(target);
    if (!self || m_disposed)
        co_return;
    // Needed even when seekWhenReady() gave up, because a resuming file was opened paused; it then
    // plays from the beginning.
    co_await m_player->play();
}

// Seeks at once when the duration is known. Otherwise it waits for whichever comes first: a
// positive duration, the end of the player, or m_resumeWait running out. Only the first of these
// leads to a seek; the others return without an error.
QCoro::Task<void> VideoPlayerController::seekWhenReady(double target)
{
    QPointer<VideoPlayerController> self(this);
    if (m_player->duration() > 0) {
        co_await m_player->seek(target);
        co_return;
    }
    OneShot<bool> known;
    const auto onDuration = connect(m_player, &MediaPlayer::durationChanged, this, [known](double duration) mutable {
        if (duration > 0)
            known.resolve(true);
    });
    const auto onGone = connect(m_player, &MediaPlayer::disposed, this, [known]() mutable { known.resolve(false); });
    // The timer is not cancelled when the wait ends earlier. Its late call touches only its own
    // copy of the one-shot.
    QTimer::singleShot(m_resumeWait, this, [known]() mutable { known.resolve(false); });
    const bool ready = co_await known;
    if (!self)
        co_return;
    disconnect(onDuration);
    disconnect(onGone);
    if (!ready) {
        qCDebug(lcVideoPlayer) << "[VideoPlayer] no duration known; playing from the beginning";
        co_return;
    }
    co_await m_player->seek(target);
}

QCoro::Task<void> VideoPlayerController::configureSubtitle()
{
    QPointer<VideoPlayerController> self(this);
    const PropertySteps steps = subtitleSetup(m_subFontSize);
    for (const auto &[name, value] : steps) {
        const int rc = co_await setSubtitleProperty(m_player, name, value);
        // The first failing property ends the setup, and the background style is then not applied.
        // Nothing is reported, so init() carries on with playback.
        if (!self || rc < 0)
            co_return;
    }
    co_await applySubtitleBg();
}

QCoro::Task<bool> VideoPlayerController::applySubtitleBg()
{
    QPointer<VideoPlayerController> self(this);
    QPointer<MediaPlayer> player(m_player);
    // Read once, so that both properties below follow the same choice even if the user toggles the
    // setting during the wait.
    const bool enabled = m_subBgEnabled;
    // Engines with a border-style setting draw the box from it; older ones draw a box whenever the
    // background colour is not fully transparent, so there "off" also clears the colour.
    const int style = co_await player->setProperty(QStringLiteral("sub-border-style"),
                                                   enabled ? QStringLiteral("background-box") : QStringLiteral("outline-and-shadow"));
    if (!self || !player)
        co_return false;
    // A missing property is not a failure here, it only selects the colour route. With the
    // background off, a result of 0 needs nothing more, "not found" clears the colour, and another
    // negative code returns false.
    const bool hasBorderStyle = style != MPV_ERROR_PROPERTY_NOT_FOUND;
    if (hasBorderStyle && style < 0)
        co_return false;
    if (enabled)
        co_return co_await player->setProperty(QStringLiteral("sub-back-color"), kSubBackColor) >= 0;
    if (!hasBorderStyle)
        co_return co_await player->setProperty(QStringLiteral("sub-back-color"), kNoBackColor) >= 0;
    co_return true;
}

void VideoPlayerController::setSubFontSize(int size)
{
    // The signal is sent only on a real change: asking for 130 while at 120 clamps to 120 and
    // stays silent. The player and the store still receive the value.
    const int clamped = std::clamp(size, kMinSubFontSize, kMaxSubFontSize);
    if (clamped != m_subFontSize) {
        m_subFontSize = clamped;
        Q_EMIT subFontSizeChanged();
    }
    m_player->setPropertyLater(QStringLiteral("sub-font-size"), QString::number(clamped));
    if (m_preferences)
        m_preferences->setInt(kSubFontSizeKey, clamped);
}

void VideoPlayerController::setSubtitleBgEnabled(bool on)
{
    if (on != m_subBgEnabled) {
        m_subBgEnabled = on;
        Q_EMIT subBgEnabledChanged();
    }
    // The task is not awaited; it runs on by itself and guards against the controller going away.
    // m_subBgEnabled must be set before this call, which reads it.
    applySubtitleBg();
    if (m_preferences)
        m_preferences->setBool(kSubBgEnabledKey, on);
}

void VideoPlayerController::reapplySubtitleStyle()
{
    // The guard is a parameter, not a capture: captures die with the temporary lambda at the end
    // of the statement, while parameters live on in the coroutine frame.
    [](QPointer<VideoPlayerController> self) -> QCoro::Task<void> {
        const PropertySteps steps = subtitleRestyle();
        for (const auto &[name, value] : steps) {
            if (!self)
                co_return;
            co_await setSubtitleProperty(self->m_player, name, value); // a failure is ignored
        }
        if (self)
            co_await self->applySubtitleBg();
    }(this);
}

void VideoPlayerController::startPeriodicSave()
{
    if (!m_saveTimer) {
        m_saveTimer = new QTimer(this);
        m_saveTimer->setInterval(kSaveIntervalMs);
        connect(m_saveTimer, &QTimer::timeout, this, &VideoPlayerController::save);
    }
    m_saveTimer->start();
}

void VideoPlayerController::subscribeCompletion()
{
    m_completedSubscription = connect(m_player, &MediaPlayer::completedChanged, this, [this](bool reached) {
        if (!reached || m_disposed)
            return;
        if (onCompleted)
            onCompleted();
        Q_EMIT completed();
    });
}

void VideoPlayerController::save()
{
    // Once dispose() has begun, it makes the last save itself, so a late tick or call does
    // nothing.
    if (m_disposed)
        return;
    saveValues(m_player->position(), m_player->duration());
}

void VideoPlayerController::saveValues(double position, double duration)
{
    // A position of exactly 0 would replace an earlier mark with the start of the file, so it is
    // not stored.
    if (position == 0.0)
        return;
    if (!m_library)
        return;
    const qint64 seconds = qint64(position); // truncated
    const qint64 total = qint64(duration);
    std::optional<ReadingProgress> progress;
    // Without a known length only the position is stored. With position 83.7 and duration 1500.9
    // the progress becomes 83 of 1500.
    if (total > 0) {
        progress = ReadingProgress();
        progress->current = seconds;
        progress->total = total;
        progress->label = fmtTime(seconds) + QStringLiteral(" / ") + fmtTime(total);
        progress->isTimeBased = true;
    }
    FileMarks::save(m_library, m_file.name, double(seconds), progress);
}

QCoro::Task<void> VideoPlayerController::dispose()
{
    if (m_disposed)
        co_return;
    // Set before the first wait, so that an init() still in progress stops at its next check.
    m_disposed = true;
    QPointer<VideoPlayerController> self(this);
    if (m_saveTimer)
        m_saveTimer->stop();
    disconnect(m_completedSubscription);
    disconnect(m_errorSubscription);

    // Both values are read before the player is paused and released, and kept for the save below.
    const double position = m_player->position();
    const double duration = m_player->duration();
    co_await m_player->pause();
    if (!self)
        co_return;
    // save() would return at once here because m_disposed is already set.
    saveValues(position, duration);
    co_await m_player->dispose();
}

void VideoPlayerController::start()
{
    [](QPointer<VideoPlayerController> self) -> QCoro::Task<void> {
        QString failure;
        try {
            co_await self->init();
        } catch (const PlaybackError &error) {
            failure = error.message();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        // A controller closed while opening sends neither signal.
        if (!self || self->m_disposed)
            co_return;
        if (failure.isEmpty())
            Q_EMIT self->started();
        else
            Q_EMIT self->initFailed(failure);
    }(this);
}

void VideoPlayerController::close()
{
    [](QPointer<VideoPlayerController> self) -> QCoro::Task<void> {
        co_await self->dispose();
        // Deletion waits until dispose() has returned, and goes through the event loop so that
        // this coroutine can finish first.
        if (self)
            self->deleteLater();
    }(this);
}
