/*
 * Takes one screen from a file id to playback and on to the next file or the way out.
 * startAndWait() looks the file up, chooses an address, then creates and initialises a controller.
 * The controller's callbacks lead either to an error or to the next-file overlay, whose countdown
 * ends in playNext(). m_exiting marks a screen that is leaving, so that leaving and moving on do
 * not both happen. Changes of window and application state save the position, and
 * updateDisplayHold() derives the display hold from the player's state.
 */
#include "features/video_player/VideoPlayerScreenState.h"

#include "core/l10n/FixedTexts.h"
#include "core/net/ApiExceptions.h"
#include "core/net/Origins.h"
#include "core/platform/DisplayAwake.h"
#include "core/utils/OneShot.h"
#include "ui/widgets/DesktopFullScreen.h"
#include "features/video_player/MediaPlayer.h"
#include "features/video_player/VideoPlayerController.h"
#include "features/video_player/VideoPlayerRegistry.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcVideoPlayer)

namespace {

const QString kRoutePrefix = QStringLiteral("/video-player/");

// Host and server files get their address from the resolver; an address that is already "http..."
// plays as it is.
bool needsResolver(const MediaFile &file)
{
    // A file with a server key and a plain path needs the resolver; the same file with a path
    // beginning with "https" does not, since that also begins with "http".
    const bool hostOrServer = file.serverKey.has_value() || file.path.startsWith(QLatin1String("fshare:file:"))
        || file.path.startsWith(QLatin1String("pikpak:file:"));
    return hostOrServer && !file.path.startsWith(QLatin1String("http"));
}

QString failureText(const std::exception &error)
{
    // The two known error types carry their text in message(), so they are tried before the
    // general what().
    if (const auto *api = dynamic_cast<const ApiException *>(&error))
        return api->message();
    if (const auto *playback = dynamic_cast<const PlaybackError *>(&error))
        return playback->message();
    return QString::fromUtf8(error.what());
}

} // namespace

VideoPlayerScreenState::VideoPlayerScreenState(QObject *parent)
    : QObject(parent)
    , m_displayAwake(DisplayAwake::create(QStringLiteral("Ciravo"), QStringLiteral("Playing a video")))
{
    m_countdownTimer.setInterval(1000);
    connect(&m_countdownTimer, &QTimer::timeout, this, &VideoPlayerScreenState::onCountdownTick);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &VideoPlayerScreenState::onApplicationStateChanged);
    // The program ending (its window closed, or asked to end from outside) keeps the position.
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, &VideoPlayerScreenState::saveNow);
}

VideoPlayerScreenState::~VideoPlayerScreenState()
{
    // The controller is closed last and is not a child of this object, so its final save and
    // release can go on after the screen is gone.
    m_countdownTimer.stop();
    disconnect(m_windowActive);
    disconnect(m_windowVisibility);
    if (m_fullScreen && m_fullScreen->active()) {
        m_fullScreen->setActive(false);
        if (m_window)
            m_window->setVisibility(m_visibilityBeforeFullScreen);
        else
            qCDebug(lcVideoPlayer) << "[VideoPlayer] no window to take out of full screen";
    }
    m_displayAwake->release();
    closeController();
}

void VideoPlayerScreenState::setFileId(const QString &id)
{
    if (m_fileId == id)
        return;
    m_fileId = id;
    Q_EMIT fileIdChanged();
}

void VideoPlayerScreenState::setRegistry(VideoPlayerRegistry *registry)
{
    m_registry = registry;
    Q_EMIT collaboratorsChanged();
}

void VideoPlayerScreenState::setSources(PlaybackSources *sources)
{
    m_sources = sources;
    Q_EMIT collaboratorsChanged();
}

void VideoPlayerScreenState::setFullScreen(DesktopFullScreen *fullScreen)
{
    m_fullScreen = fullScreen;
    Q_EMIT collaboratorsChanged();
}

void VideoPlayerScreenState::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    // The old window's connections are cut first, so that only the current window can trigger a
    // save or a pause.
    disconnect(m_windowActive);
    disconnect(m_windowVisibility);
    m_window = window;
    if (window) {
        // The window losing the focus (to another program or another window) saves the position.
        m_windowActive = connect(window, &QWindow::activeChanged, this, [this] {
            // activeChanged fires both when focus is gained and when it is lost; only the loss
            // saves.
            if (m_window && !m_window->isActive())
                saveNow();
        });
        m_windowVisibility = connect(window, &QWindow::visibilityChanged, this, &VideoPlayerScreenState::onWindowVisibilityChanged);
    }
    Q_EMIT collaboratorsChanged();
}

QString VideoPlayerScreenState::title() const
{
    return m_currentFile ? m_currentFile->displayName() : QString();
}

MediaPlayer *VideoPlayerScreenState::player() const
{
    return m_controller ? m_controller->player() : nullptr;
}

bool VideoPlayerScreenState::displayHeld() const
{
    return m_displayAwake->isHeld();
}

void VideoPlayerScreenState::start()
{
    startAndWait();
}

QCoro::Task<void> VideoPlayerScreenState::startAndWait()
{
    // The flag stays set, so a second call returns at once, even after a failed first one.
    if (m_started)
        co_return;
    m_started = true;
    QPointer<VideoPlayerScreenState> self(this);

    const std::optional<MediaFile> file = m_registry ? m_registry->get(m_fileId) : std::nullopt;
    if (!file) {
        showError(FixedTexts::playerFileNotFound());
        co_return;
    }
    // Set before the address is known so that the title can show early; it is replaced below by
    // the copy that carries the play address.
    m_currentFile = *file;
    m_webDav = file->isWebDav();
    Q_EMIT titleChanged();

    const std::optional<PlayAddress> address = co_await choosePlayAddress(*file);
    // No address means that the error is already on screen or that the screen is gone, so nothing
    // is reported here.
    if (!self || !address || !m_registry)
        co_return;

    MediaFile::Changes changes;
    changes.path = address->url;
    const MediaFile playFile = file->copyWith(changes);
    m_currentFile = playFile;
    // The application is the parent, not the screen, because close() finishes its work after the
    // screen may have been destroyed.
    auto *controller = m_registry->createController(playFile, address->headers, qApp);
    // Both callbacks hold a guard instead of this, since the controller can outlive the screen.
    controller->onCompleted = [self] {
        if (self)
            self->onVideoCompleted();
    };
    controller->onError = [self](const QString &text) {
        if (self)
            self->onVideoError(text);
    };
    // Stored before init() so that the destructor can close the controller while the file is still
    // opening, and the player is available to the page from the start.
    m_controller = controller;
    MediaPlayer *player = controller->player();
    connect(player, &MediaPlayer::pausedChanged, this, &VideoPlayerScreenState::updateDisplayHold);
    connect(player, &MediaPlayer::loadedChanged, this, &VideoPlayerScreenState::updateDisplayHold);
    Q_EMIT controllerChanged();

    QString failure;
    try {
        co_await controller->init();
    } catch (const std::exception &error) {
        // For a WebDAV file every failure gets the same "unreachable" text, unless an offline copy
        // was chosen, which clears m_webDav.
        failure = m_webDav ? FixedTexts::nasUnreachable() : failureText(error);
    }
    if (!self)
        co_return; // the screen went away while the file was opening; it closed the controller
    if (!failure.isEmpty()) {
        qCWarning(lcVideoPlayer).noquote() << "[VideoPlayer] cannot open the file:" << failure;
        // Dropped before the error is shown, so the page no longer refers to a player that is
        // being released.
        closeController();
        Q_EMIT controllerChanged();
        showError(failure);
        co_return;
    }
    updateDisplayHold();
    Q_EMIT started();
}

namespace {

// A file on a server or a host plays from a web address only: an answer that points anywhere else
// (a file: address would be opened as a file of this computer) is refused.
QString notWebAddressFailure(const QString &address)
{
    // An empty result means the address is accepted.
    if (Origins::isWebAddress(QUrl(address)))
        return {};
    // Only the scheme is logged, not the address itself.
    qCWarning(lcVideoPlayer).noquote() << "[VideoPlayer] refused a play address that is not http or https:"
                                       << QUrl(address).scheme();
    return FixedTexts::playUrlFailed(QStringLiteral("the address is not an http or https address"));
}

} // namespace

// Tries the sources in a fixed order: an offline copy, WebDAV, the resolver, and last the file's
// own path. An empty result means that the screen is gone or that showError() has been called. The
// file is taken by value because the coroutine uses it after its waits.
QCoro::Task<std::optional<PlayAddress>> VideoPlayerScreenState::choosePlayAddress(MediaFile file)
{
    QPointer<VideoPlayerScreenState> self(this);
    // Without playback sources there is nothing to ask, so the path is used as it stands.
    if (!m_sources)
        co_return PlayAddress{file.path, {}};

    const std::optional<QString> copy = co_await m_sources->offlineCopy(file);
    if (!self)
        co_return std::nullopt;
    if (copy) {
        qCDebug(lcVideoPlayer) << "[VideoPlayer] playing the offline copy";
        m_webDav = false; // a copy that fails to play is no sign of an unreachable NAS
        co_return PlayAddress{*copy, {}};
    }

    if (file.isWebDav()) {
        QString failure;
        PlayAddress address;
        try {
            address = co_await m_sources->webDavPlayInfo(file);
        } catch (const std::exception &error) {
            failure = failureText(error);
        }
        // Tested before the failure is looked at, because showError() needs a living screen.
        if (!self)
            co_return std::nullopt;
        if (failure.isEmpty())
            failure = notWebAddressFailure(address.url);
        if (!failure.isEmpty()) {
            showError(failure);
            co_return std::nullopt;
        }
        co_return address;
    }

    if (needsResolver(file)) {
        QString failure;
        QString url;
        try {
            // An ApiException's message is shown as it is, while other errors are wrapped in the
            // general "play URL failed" text. The specific clause has to come first, or the
            // general one would take both.
            url = co_await m_sources->playUrl(file);
        } catch (const ApiException &error) {
            failure = error.message();
        } catch (const std::exception &error) {
            failure = FixedTexts::playUrlFailed(failureText(error));
        }
        if (!self)
            co_return std::nullopt;
        if (failure.isEmpty())
            failure = notWebAddressFailure(url);
        if (!failure.isEmpty()) {
            showError(failure);
            co_return std::nullopt;
        }
        co_return PlayAddress{url, {}};
    }

    // Reached by files that are neither WebDAV nor in need of the resolver, such as a local file.
    co_return PlayAddress{file.path, {}};
}

void VideoPlayerScreenState::showError(const QString &message)
{
    m_hasError = true;
    m_errorMessage = message;
    // Stopping the countdown and hiding the overlay keeps an error from being followed by an
    // automatic jump to the next file.
    m_countdownTimer.stop();
    m_showNextOverlay = false;
    Q_EMIT nextChanged();
    Q_EMIT errorChanged();
    // Comes after m_hasError is set, which is what makes the display hold end.
    updateDisplayHold();
}

void VideoPlayerScreenState::onVideoError(const QString &text)
{
    showError(m_webDav ? FixedTexts::nasUnreachable() : text);
}

void VideoPlayerScreenState::onVideoCompleted()
{
    updateDisplayHold();
    // This only looks ahead; the registry's index moves in playNextAndWait(), so cancelling the
    // overlay leaves the playlist where it was.
    const std::optional<MediaFile> next = m_registry ? m_registry->nextFile() : std::nullopt;
    if (!next)
        return; // the last frame stays, paused
    m_nextFile = next;
    m_showNextOverlay = true;
    m_countdown = kCountdownSeconds;
    m_countdownTimer.start();
    Q_EMIT nextChanged();
    Q_EMIT countdownChanged();
}

void VideoPlayerScreenState::onCountdownTick()
{
    // At 1 the tick announces 0, stops the timer and starts the next file. The lower bound keeps
    // the shown number from going negative.
    m_countdown = std::max(0, m_countdown - 1);
    Q_EMIT countdownChanged();
    if (m_countdown == 0) {
        m_countdownTimer.stop();
        playNext();
    }
}

void VideoPlayerScreenState::playNext()
{
    playNextAndWait();
}

QCoro::Task<void> VideoPlayerScreenState::playNextAndWait()
{
    // Stopped first, so that a press of the button is not followed by a second call from the
    // countdown.
    m_countdownTimer.stop();
    if (!m_nextFile || m_exiting)
        co_return;
    QPointer<VideoPlayerScreenState> self(this);
    const MediaFile next = *m_nextFile;
    if (m_sources) {
        // A downloaded episode plays without its host, so it needs no account.
        const bool offline = (co_await m_sources->offlineCopy(next)).has_value();
        if (!self)
            co_return;
        // The account check is skipped for an offline copy, because the right side is evaluated
        // only when offline is false.
        const bool goOn = offline || co_await m_sources->confirmAccounts(next.path);
        if (!self || !goOn)
            co_return; // the overlay stays with its buttons; the finished file stays on screen
    }
    // Tested again because the user may have left the screen during the waits above.
    if (m_exiting)
        co_return;
    m_exiting = true; // this screen is on its way out
    if (VideoPlayerController *controller = m_controller) {
        // The next file opens as soon as this one has stopped (its video stays on screen until
        // then); the engine is destroyed meanwhile, beside the next file's start.
        OneShot<bool> stopped;
        MediaPlayer *player = controller->player();
        // A player that is already disposed will not announce it again, so the wait is resolved
        // directly. Otherwise the connection has to exist before close(), or the signal could be
        // missed.
        if (!player->isDisposed())
            connect(player, &MediaPlayer::disposed, player, [stopped]() mutable { stopped.resolve(true); });
        else
            stopped.resolve(true);
        controller->close(); // saves once more, stops the file, releases the engine, deletes itself
        co_await stopped;
        if (!self)
            co_return;
        // Kept until the player has stopped, so that its video can stay on screen; the page is
        // told only now.
        m_controller = nullptr;
        Q_EMIT controllerChanged();
    }
    updateDisplayHold();
    if (m_registry) {
        // The playlist index and the id lookup must both be ready before the route request,
        // because the next screen finds its file through the registry.
        m_registry->advance();
        m_registry->registerFile(next);
    }
    // Encoding keeps an id in one route segment: "a/b" becomes "a%2Fb".
    Q_EMIT replaceRequested(kRoutePrefix + QString::fromLatin1(QUrl::toPercentEncoding(next.id)));
}

void VideoPlayerScreenState::cancelNext()
{
    m_countdownTimer.stop();
    // m_nextFile is kept, so playNext() still works after the overlay has been hidden.
    m_showNextOverlay = false;
    Q_EMIT nextChanged();
}

void VideoPlayerScreenState::goBack()
{
    if (m_exiting)
        return;
    // Pausing and saving happen at once here, while leaveOnce() alone leaves the last save to the
    // closing of the controller.
    pauseNow();
    saveNow();
    leaveOnce();
}

void VideoPlayerScreenState::leaveOnce()
{
    if (m_exiting)
        return;
    m_exiting = true;
    m_countdownTimer.stop();
    Q_EMIT leaveRequested();
}

void VideoPlayerScreenState::toggleFullScreen()
{
    if (!m_fullScreen || !m_window) {
        qCDebug(lcVideoPlayer) << "[VideoPlayer] full screen unavailable: no window";
        return;
    }
    if (m_fullScreen->active()) {
        m_window->setVisibility(m_visibilityBeforeFullScreen);
        m_fullScreen->setActive(false);
    } else {
        const QWindow::Visibility now = m_window->visibility();
        // Read before showFullScreen(), after which the window would report full screen. Only a
        // maximized window returns to maximized; other states come back as a normal window.
        m_visibilityBeforeFullScreen = now == QWindow::Maximized ? QWindow::Maximized : QWindow::Windowed;
        m_window->showFullScreen();
        m_fullScreen->setActive(true);
    }
}

void VideoPlayerScreenState::togglePlay()
{
    if (MediaPlayer *p = player())
        p->playOrPause();
}

void VideoPlayerScreenState::seekBy(double seconds)
{
    if (MediaPlayer *p = player())
        p->seekBy(seconds);
}

// Returns true when the key is consumed, which for the playback keys is also the case without a
// player.
bool VideoPlayerScreenState::handleKey(int key, bool autoRepeat)
{
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        togglePlay();
        return true;
    case Qt::Key_Right:
        seekBy(kSeekStepSeconds);
        return true;
    case Qt::Key_Left:
        seekBy(-kSeekStepSeconds);
        return true;
    case Qt::Key_Up:
        // The volume is kept between 0 and 100, so a step past either end stops at the limit.
        if (MediaPlayer *p = player())
            p->setVolume(std::min(100.0, p->volume() + kVolumeStep));
        return true;
    case Qt::Key_Down:
        if (MediaPlayer *p = player())
            p->setVolume(std::max(0.0, p->volume() - kVolumeStep));
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Q:
        // Without this test a held Escape would first end full screen and then leave the page as
        // well.
        if (autoRepeat)
            return true; // a held key leaves once
        if (m_fullScreen && m_fullScreen->active())
            toggleFullScreen();
        else
            leaveOnce();
        return true;
    default:
        return false; // the system Back key and everything else are left to others
    }
}

void VideoPlayerScreenState::saveNow()
{
    if (m_controller && !m_controller->isDisposed())
        m_controller->save();
}

void VideoPlayerScreenState::pauseNow()
{
    if (MediaPlayer *p = player(); p && !p->isPaused())
        p->pauseLater();
}

void VideoPlayerScreenState::onApplicationStateChanged(Qt::ApplicationState state)
{
    // Losing focus only saves and lets playback go on; being hidden or suspended also pauses.
    // Becoming active again does not resume, so a paused video waits for the user.
    switch (state) {
    case Qt::ApplicationInactive:
        saveNow();
        return;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        saveNow();
        pauseNow();
        return;
    case Qt::ApplicationActive:
        return;
    }
}

void VideoPlayerScreenState::onWindowVisibilityChanged(QWindow::Visibility visibility)
{
    if (visibility == QWindow::Minimized || visibility == QWindow::Hidden) {
        saveNow();
        pauseNow();
    }
}

void VideoPlayerScreenState::updateDisplayHold()
{
    const bool was = m_displayAwake->isHeld();
    MediaPlayer *p = player();
    // Callers must update the fields used here before calling, since the hold is worked out afresh
    // from them. An error or a screen on its way out releases the display even if the player still
    // reports playback.
    const bool playing = p && p->isLoaded() && !p->isPaused() && !p->isCompleted() && !m_hasError && !m_exiting;
    if (playing)
        m_displayAwake->hold();
    else
        m_displayAwake->release();
    // Compares the real hold before and after, so repeated calls without a change send no signal.
    if (was != m_displayAwake->isHeld())
        Q_EMIT displayHeldChanged();
}

void VideoPlayerScreenState::closeController()
{
    if (VideoPlayerController *controller = m_controller) {
        // Cleared before close() so that player() returns null from here on and a second call does
        // nothing. No signal is sent; the caller does that where the page still needs it.
        m_controller = nullptr;
        if (!controller->isDisposed()) // else already closing (on the way to the next file)
            controller->close(); // pauses, saves once more, releases the engine, then deletes itself
    }
}
