/*
 * Drives one libmpv instance from the interface thread and offers its asynchronous interface as
 * coroutines. The constructor adopts a spare engine or has one created on a pool thread; requests
 * made earlier wait in engineReady. An awaited request gets a number and a one-shot reply in
 * m_pending, which the engine's events, drained on the interface thread, resolve. open also waits
 * for the file to load, and seek for playback to restart. Disposal stops the file, resolves the
 * outstanding waits with a failure and then releases the engine.
 */
#include "features/video_player/MediaPlayer.h"

#include "features/video_player/MpvCore.h"
#include "features/video_player/MpvNode.h"
#include "core/utils/UrlRedaction.h"
#include "core/net/LoopbackProxy.h"
#include "features/video_player/SpareEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcVideoPlayer, "ciravo.videoplayer")

namespace {

// How long opening waits for an attached video surface to be able to draw.
constexpr int kRenderTargetWaitMs = 3000;
// How long disposing waits for the engine to stop the file before letting the surface go.
constexpr int kStopWaitMs = 1000;

// The headers to send with every request for an address, as the loopback proxy takes them.
HttpHeaders headerList(const QMap<QString, QString> &headers)
{
    HttpHeaders list;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        // A line break inside a name or value would end the header early and let the rest be read
        // as a further header, so the whole pair is left out. The log gets the name only, since
        // the value may be a credential.
        if (it.key().contains(QLatin1Char('\r')) || it.key().contains(QLatin1Char('\n'))
            || it.value().contains(QLatin1Char('\r')) || it.value().contains(QLatin1Char('\n'))) {
            qCWarning(lcVideoPlayer).noquote() << "[VideoPlayer] HTTP header" << it.key() << "dropped: it holds a line break";
            continue;
        }
        list.append({it.key().toUtf8(), it.value().toUtf8()});
    }
    return list;
}

QByteArray headerFieldList(const QMap<QString, QString> &headers)
{
    // The engine reads the option as a comma-separated list; a comma inside a value is escaped.
    QList<QByteArray> fields;
    // The escaping is done on each field before the fields are joined: the value a,b under the
    // name X becomes X: a\,b and stays one entry.
    for (const auto &[name, value] : headerList(headers))
        fields.append(QByteArray(name + ": " + value).replace(',', "\\,"));
    return fields.join(',');
}

// What the demuxer may open on its own (playlists, segments), for a file on this computer and for
// an address on the network. A playlist that comes from the network reaches other network
// addresses only: never local files or devices, and no unusual extensions.
const QByteArray kLocalDemuxerOptions =
    "seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
    "protocol_whitelist=[udp,rtp,tcp,tls,data,file,http,https,crypto]";
const QByteArray kRemoteDemuxerOptions =
    "seg_max_retry=5,strict=experimental,protocol_whitelist=[udp,rtp,tcp,tls,data,http,https,crypto]";

bool isRemoteAddress(const QString &address)
{
    const QUrl url(address);
    // A one-letter scheme is a Windows drive.
    return url.scheme().size() > 1 && !url.isLocalFile();
}

bool isHttpAddress(const QString &address)
{
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

// The same list serves to take a spare engine and to prepare one, so a change here reaches both.
// The values hold for the whole engine.
QList<QPair<QByteArray, QByteArray>> MediaPlayer::engineOptions(const QString &cacheDir)
{
    // idle keeps the engine alive without a file, which is needed because it exists before open is
    // called, and stopFile relies on the idle state. keep-open holds a finished file open, so that
    // eof-reached can turn true instead of the file being unloaded. The two demuxer limits are 64
    // MiB each (64 × 1024 × 1024 = 67108864).
    return {
        // Video through the render API, subtitles drawn by the engine (libass).
        {"vo", "libmpv"},
        {"hwdec", "auto"},
        // Without an audio device the clock and the audio track choice keep working.
        {"audio-fallback-to-null", "yes"},
        {"idle", "yes"},
        {"pause", "yes"},
        {"keep-open", "yes"},
        {"audio-display", "no"},
        {"network-timeout", "5"},
        {"scale", "bilinear"},
        {"dscale", "bilinear"},
        {"dither", "no"},
        {"cache", "yes"},
        {"cache-on-disk", "yes"},
        // The disk cache needs a folder; without one the engine reports an error for every file.
        {"cache-dir", QDir::toNativeSeparators(cacheDir).toUtf8()},
        {"demuxer-max-bytes", "67108864"},
        {"demuxer-max-back-bytes", "67108864"},
        {"sub-ass", "yes"},
        {"sub-visibility", "yes"},
        {"secondary-sub-visibility", "yes"},
        {"hr-seek", "yes"},
        {"hr-seek-framedrop", "no"},
        {"correct-downscaling", "no"},
        {"linear-downscaling", "no"},
        {"sigmoid-upscaling", "no"},
        {"hdr-compute-peak", "no"},
        {"subs-fallback", "yes"},
        {"subs-with-matching-audio", "yes"},
        {"osc", "no"},
        {"osd-level", "0"},
        // No scripts and no external downloader: an address is played as it is, never handed to
        // another program.
        {"load-scripts", "no"},
        {"ytdl", "no"},
        // Certificates of https addresses are checked against the system's trusted authorities.
        {"tls-verify", "yes"},
        // A playlist from the network never names local files (each file also gets its own demuxer
        // options in open()).
        {"load-unsafe-playlists", "no"},
        {"demuxer-lavf-o", kLocalDemuxerOptions},
    };
}

MediaPlayer::MediaPlayer(const QString &cacheDir, QObject *parent)
    : QObject(parent)
    , m_cacheDir(cacheDir)
{
    const auto options = engineOptions(cacheDir);
    if (std::shared_ptr<MpvCore> spare = SpareEngine::take(options)) {
        observe(*spare);
        adoptEngine(std::move(spare), QString());
        return;
    }
    // Creating and initialising the engine takes a frame or two: it happens beside the interface
    // thread, and the engine is adopted here once it exists.
    QPointer<MediaPlayer> self(this);
    // The work only carries the guarded pointer along. It is not tested until the queued call runs
    // on the interface thread, since a test on the pool thread could race with the player's
    // destruction.
    QThreadPool::globalInstance()->start([self, options, cacheDir] {
        QDir().mkpath(cacheDir);
        QString error;
        std::shared_ptr<MpvCore> core = MpvCore::create(options, &error);
        if (core)
            observe(*core);
        // Posted to the application object and not to the player, so that the call still runs when
        // the player is gone and can release an engine that nobody would own.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, core, error] {
                if (self)
                    self->adoptEngine(core, error);
                else if (core)
                    core->release(nullptr); // the player went away meanwhile
            },
            Qt::QueuedConnection);
    });
}

void MediaPlayer::prepareSpareEngine(const QString &cacheDir)
{
    SpareEngine::prepare(engineOptions(cacheDir), cacheDir);
}

// Uses no player state, so it can run on the pool thread before the engine is adopted. The
// observations share the number 0 and are told apart by name in handlePropertyChange. The log
// messages asked for here feed m_lastEngineError.
void MediaPlayer::observe(const MpvCore &core)
{
    const MpvApi &api = core.api();
    mpv_handle *h = core.handle();
    api.request_log_messages(h, "error");
    api.observe_property(h, 0, "time-pos", MPV_FORMAT_DOUBLE);
    api.observe_property(h, 0, "duration", MPV_FORMAT_DOUBLE);
    api.observe_property(h, 0, "pause", MPV_FORMAT_FLAG);
    api.observe_property(h, 0, "eof-reached", MPV_FORMAT_FLAG);
    api.observe_property(h, 0, "track-list", MPV_FORMAT_NODE);
    api.observe_property(h, 0, "volume", MPV_FORMAT_DOUBLE);
    api.observe_property(h, 0, "idle-active", MPV_FORMAT_FLAG);
}

void MediaPlayer::adoptEngine(std::shared_ptr<MpvCore> core, const QString &error)
{
    // The message is kept because open may be called later and then reports it. Resolving with
    // false wakes the callers waiting in engineReady.
    if (!core) {
        m_engineState = EngineState::Failed;
        m_createError = error;
        qCWarning(lcVideoPlayer).noquote() << "[VideoPlayer] engine unavailable:" << error;
        m_engineCreated.resolve(false);
        return;
    }
    m_core = std::move(core);
    m_engineState = EngineState::Ready;
    // When dispose ran while the engine was being created, the core is stored but gets no
    // notifiers; resolving below lets dispose go on and release it.
    if (!m_disposed) {
        // Both notifiers run on engine or render threads: they only post to this (interface) thread.
        QPointer<MediaPlayer> self(this);
        m_core->setEventNotifier([this] {
            QMetaObject::invokeMethod(this, &MediaPlayer::drainEvents, Qt::QueuedConnection);
        });
        m_core->setRenderContextReadyNotifier([self] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self] {
                    if (self && self->m_renderReady)
                        self->m_renderReady->resolve(true);
                },
                Qt::QueuedConnection);
        });
        // Events may already be waiting (the observations answer at once).
        QMetaObject::invokeMethod(this, &MediaPlayer::drainEvents, Qt::QueuedConnection);
        Q_EMIT engineCreated();
    }
    // Resolved last, when the core, the state and the notifiers are in place, since resumed
    // coroutines may use them at once.
    m_engineCreated.resolve(true);
}

// The gate a request passes before it touches m_core. It also answers false when the player was
// destroyed during the wait, so a caller may use members after true, but after false only once it
// has tested the player itself.
QCoro::Task<bool> MediaPlayer::engineReady()
{
    if (m_engineState == EngineState::Creating) {
        QPointer<MediaPlayer> self(this);
        // The local copy shares its state with the member and survives when the player is
        // destroyed during the wait.
        OneShot<bool> created = m_engineCreated;
        co_await created;
        if (!self)
            co_return false;
    }
    co_return m_engineState == EngineState::Ready && !m_disposed;
}

MediaPlayer::~MediaPlayer()
{
    if (m_core && !m_released) {
        m_core->setRenderContextReadyNotifier(nullptr);
        m_core->release(nullptr);
    }
    // Guarded pointers are cleared only later, in the QObject destructor, so a coroutine resumed
    // by the next line can still see the object. This flag, set first, is what tells it that the
    // player is closed.
    m_disposed = true;
    finishPending(MPV_ERROR_UNINITIALIZED);
}

MediaTrackList MediaPlayer::tracksOfType(const QString &type) const
{
    // Empty until the engine has reported a track list. After that the two pseudo entries come
    // first: a file with three audio tracks gives 5 entries, and one without subtitles still gives
    // 2 for them.
    if (!m_hasTrackList)
        return {};
    MediaTrackList list{MediaTrack::pseudo(QStringLiteral("auto"), type), MediaTrack::pseudo(QStringLiteral("no"), type)};
    for (const MediaTrack &track : m_tracks) {
        if (track.type == type)
            list.append(track);
    }
    return list;
}

QString MediaPlayer::currentTrack(const QString &type) const
{
    for (const MediaTrack &track : m_tracks) {
        if (track.type == type && track.selected)
            return track.id;
    }
    return QStringLiteral("no");
}

// The number travels to the engine and comes back in the reply event, where handleEvent finds the
// entry by it. A caller whose request the engine refuses must remove the entry itself, since no
// reply event follows then.
quint64 MediaPlayer::startRequest(bool waitsForRestart)
{
    const quint64 id = m_nextRequest++;
    m_pending.insert(id, Pending{OneShot<Reply>(), waitsForRestart});
    return id;
}

QCoro::Task<int> MediaPlayer::setProperty(const QString &name, const QString &value)
{
    if (!co_await engineReady())
        co_return MPV_ERROR_UNINITIALIZED;
    qCDebug(lcVideoPlayer).noquote() << "[VideoPlayer] set" << name << "=" << value;
    const quint64 id = startRequest();
    // Copied out of the table before the call: handleEvent erases the entry, while this copy still
    // receives the answer.
    OneShot<Reply> reply = m_pending.value(id).reply;
    const QByteArray n = name.toUtf8();
    const QByteArray v = value.toUtf8();
    // MPV_FORMAT_STRING expects the address of a char pointer, hence the extra variable. The
    // engine copies the text during the call, so the byte arrays need not live until the reply.
    const char *text = v.constData();
    const int rc = m_core->api().set_property_async(m_core->handle(), id, n.constData(), MPV_FORMAT_STRING, &text);
    if (rc < 0) {
        m_pending.remove(id);
        co_return rc;
    }
    // After this wait only the local answer is used, so the player need not be tested again.
    const Reply answer = co_await reply;
    co_return answer.error;
}

void MediaPlayer::setPropertyLater(const QString &name, const QString &value)
{
    setProperty(name, value); // the task runs on; its answer is not needed
}

QCoro::Task<MediaPlayer::Reply> MediaPlayer::getProperty(const QString &name)
{
    if (!co_await engineReady())
        co_return Reply{MPV_ERROR_UNINITIALIZED, {}};
    const quint64 id = startRequest();
    OneShot<Reply> reply = m_pending.value(id).reply;
    // Asked for as a node, which can hold a number, a text or a list alike; handleEvent turns it
    // into a variant.
    const int rc = m_core->api().get_property_async(m_core->handle(), id, name.toUtf8().constData(), MPV_FORMAT_NODE);
    if (rc < 0) {
        m_pending.remove(id);
        co_return Reply{rc, {}};
    }
    co_return co_await reply;
}

QCoro::Task<int> MediaPlayer::command(const QStringList &arguments)
{
    if (!co_await engineReady())
        co_return MPV_ERROR_UNINITIALIZED;
    qCDebug(lcVideoPlayer).noquote() << "[VideoPlayer] command" << redactUrls(arguments.join(QLatin1Char(' ')));
    QList<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes.append(argument.toUtf8());
    MpvCommandNode node(bytes);
    const quint64 id = startRequest();
    OneShot<Reply> reply = m_pending.value(id).reply;
    const int rc = m_core->api().command_node_async(m_core->handle(), id, node.node());
    if (rc < 0) {
        m_pending.remove(id);
        co_return rc;
    }
    const Reply answer = co_await reply;
    co_return answer.error;
}

QCoro::Task<void> MediaPlayer::open(const QString &givenAddress, const QMap<QString, QString> &givenHeaders, bool play)
{
    const QString closed = QStringLiteral("the player was closed");
    QPointer<MediaPlayer> self(this);
    // Copied before the first wait, because the caller's objects behind the references may be gone
    // when the coroutine resumes.
    QString address = givenAddress;
    QMap<QString, QString> httpHeaders = givenHeaders;
    if (isHttpAddress(address)) {
        if (!m_proxy)
            m_proxy = new LoopbackProxy(this);
        // The address published for the previous file is withdrawn first. The exchange also
        // empties the member, so that it does not keep a withdrawn address if publishing fails.
        if (!m_published.isEmpty())
            m_proxy->withdraw(std::exchange(m_published, QString()));
        const std::optional<QString> loopback = m_proxy->publish(QUrl(address), headerList(httpHeaders));
        if (!loopback)
            throw PlaybackError(QStringLiteral("the address cannot be fetched: the loopback proxy is not listening"));
        m_published = *loopback;
        address = *loopback;
        httpHeaders.clear(); // they stay with the proxy
    }
    const bool ready = co_await engineReady();
    if (!self)
        throw PlaybackError(closed);
    if (!ready)
        throw PlaybackError(m_engineState == EngineState::Failed ? m_createError : closed);

    // libmpv needs the render context before a file with video is loaded. The context becoming
    // ready ends the wait with true; the timer, after 3000 ms, or disposal ends it with false. A
    // timeout does not stop the opening, but a closed player does.
    if (m_surface && !m_core->hasRenderContext()) {
        OneShot<bool> ready;
        m_renderReady = ready;
        QTimer::singleShot(kRenderTargetWaitMs, this, [ready]() mutable { ready.resolve(false); });
        const bool drawable = co_await ready;
        if (!self || m_disposed)
            throw PlaybackError(closed);
        m_renderReady.reset();
        if (!drawable)
            qCWarning(lcVideoPlayer) << "[VideoPlayer] the video surface did not draw within" << kRenderTargetWaitMs
                                     << "ms; opening without it";
    }

    qCDebug(lcVideoPlayer).noquote() << "[VideoPlayer] open" << redactUrls(address) << "with" << httpHeaders.size()
                                     << "header(s)," << (play ? "playing" : "paused");
    // Not awaited, yet ahead of the load: a QCoro task starts running at once, and the engine is
    // ready here, so the request is sent before loadfile and the file begins in the wanted state.
    setPropertyLater(QStringLiteral("pause"), play ? QStringLiteral("no") : QStringLiteral("yes"));
    MpvCommandNode node({QByteArrayLiteral("loadfile"), address.toUtf8(), QByteArrayLiteral("replace")});
    // Options passed with loadfile hold for that file only and take the place of the engine-wide
    // demuxer options.
    QList<QPair<QByteArray, QByteArray>> fileOptions{
        {QByteArrayLiteral("demuxer-lavf-o"), isRemoteAddress(address) ? kRemoteDemuxerOptions : kLocalDemuxerOptions}};
    if (!httpHeaders.isEmpty())
        fileOptions.append({QByteArrayLiteral("http-header-fields"), headerFieldList(httpHeaders)});
    node.appendStringMap(fileOptions);
    OneShot<QString> opened;
    // Set before the command is sent, because the file-loaded event may be handled before this
    // coroutine reaches its second wait; the result is then kept for it.
    m_openWait = opened;
    const quint64 id = startRequest();
    OneShot<Reply> reply = m_pending.value(id).reply;
    const int rc = m_core->api().command_node_async(m_core->handle(), id, node.node());
    if (rc < 0) {
        m_pending.remove(id);
        m_openWait.reset();
        throw PlaybackError(failureText(rc));
    }
    // Success here only means that the command was accepted; the file itself is opened afterwards.
    const Reply accepted = co_await reply;
    if (!self || m_disposed)
        throw PlaybackError(closed);
    if (!accepted.ok()) {
        m_openWait.reset();
        throw PlaybackError(failureText(accepted.error));
    }
    // An empty text means loaded. The file-loaded event gives that, handleEndFile gives a failure
    // text and finishPending the closed message.
    const QString failure = co_await opened;
    if (!self || m_disposed)
        throw PlaybackError(closed);
    m_openWait.reset();
    if (!failure.isEmpty())
        throw PlaybackError(failure);
}

QCoro::Task<int> MediaPlayer::play()
{
    co_return co_await setProperty(QStringLiteral("pause"), QStringLiteral("no"));
}

QCoro::Task<int> MediaPlayer::pause()
{
    co_return co_await setProperty(QStringLiteral("pause"), QStringLiteral("yes"));
}

QCoro::Task<bool> MediaPlayer::seek(double seconds)
{
    if (!co_await engineReady())
        co_return false;
    qCDebug(lcVideoPlayer) << "[VideoPlayer] seek to" << seconds;
    MpvCommandNode node({QByteArrayLiteral("seek"), QByteArray::number(seconds, 'f', 3), QByteArrayLiteral("absolute")});
    // The reply only says the seek was queued; the request then waits for the engine's next
    // "playback restarted", which follows the seek.
    const quint64 id = startRequest(true);
    OneShot<Reply> reply = m_pending.value(id).reply;
    const int rc = m_core->api().command_node_async(m_core->handle(), id, node.node());
    if (rc < 0) {
        m_pending.remove(id);
        co_return false;
    }
    // Resolved with success by the restart event, and with an error when the engine refuses, the
    // file ends first or the player closes.
    const Reply done = co_await reply;
    co_return done.ok();
}

QCoro::Task<void> MediaPlayer::dispose()
{
    if (m_disposed || m_disposing)
        co_return;
    m_disposing = true;
    QPointer<MediaPlayer> self(this);
    if (m_engineState == EngineState::Ready && m_loaded) {
        // The file stops while the surface still draws. Freeing the render context of an engine
        // that still shows a file makes the drawing wait for its video output, which waits for a
        // frame to be drawn: the window stands still for a fifth of a second.
        co_await stopFile();
        if (!self || m_disposed)
            co_return;
    }
    // From here engineReady answers false and drainEvents handles nothing more. It must therefore
    // follow stopFile, which still needs its command sent and the idle event delivered.
    m_disposed = true;
    finishPending(MPV_ERROR_UNINITIALIZED);
    Q_EMIT disposed();
    // The engine may still be in the making on the pool thread; it can be released only once
    // adoptEngine has stored it.
    if (m_engineState == EngineState::Creating) {
        OneShot<bool> created = m_engineCreated;
        co_await created;
        if (!self)
            co_return; // the destructor released the engine
    }
    if (!m_core)
        co_return;
    qCDebug(lcVideoPlayer) << "[VideoPlayer] releasing the engine";
    m_core->setRenderContextReadyNotifier(nullptr);
    OneShot<bool> released;
    // Set before the release, so that the destructor does not release the engine a second time if
    // the player is deleted during the wait.
    m_released = true;
    m_core->release([released]() mutable { released.resolve(true); });
    co_await released;
    qCDebug(lcVideoPlayer) << "[VideoPlayer] engine released";
}

// Ends when idle-active turns true, after 1000 ms at the latest, or when finishPending runs. The
// command's own reply is not awaited, because the idle state is what shows that the file is gone.
// The wait is registered before the command, so that the event cannot be missed.
QCoro::Task<void> MediaPlayer::stopFile()
{
    QPointer<MediaPlayer> self(this);
    OneShot<bool> idle;
    m_idleWait = idle;
    QTimer::singleShot(kStopWaitMs, this, [idle]() mutable { idle.resolve(false); });
    command({QStringLiteral("stop")});
    co_await idle;
    if (self)
        m_idleWait.reset();
}

void MediaPlayer::playOrPause()
{
    setPropertyLater(QStringLiteral("pause"), m_paused ? QStringLiteral("no") : QStringLiteral("yes"));
}

void MediaPlayer::seekTo(double seconds)
{
    // The engine counts a negative absolute position from the end of the file, so -2 would jump
    // close to the end; it is raised to 0.
    seek(qMax(0.0, seconds));
}

void MediaPlayer::seekBy(double seconds)
{
    // The engine adds relative seeks that arrive while one is pending, and stops at the start.
    [](QPointer<MediaPlayer> self, double seconds) -> QCoro::Task<void> {
        // The player and the step are parameters and not captures: parameters are copied into the
        // coroutine's frame, while captures would vanish with the temporary lambda at the first
        // wait.
        if (!self || !co_await self->engineReady() || !self)
            co_return;
        qCDebug(lcVideoPlayer) << "[VideoPlayer] seek by" << seconds;
        MpvCommandNode node({QByteArrayLiteral("seek"), QByteArray::number(seconds, 'f', 3), QByteArrayLiteral("relative+exact")});
        self->m_core->api().command_node_async(self->m_core->handle(), 0, node.node());
    }(this, seconds);
}

void MediaPlayer::pauseLater()
{
    setPropertyLater(QStringLiteral("pause"), QStringLiteral("yes"));
}

void MediaPlayer::setVolume(double volume)
{
    // Limited to 0 through 100 and sent without decimals: 55.4 goes out as 55 and 130 as 100.
    setPropertyLater(QStringLiteral("volume"), QString::number(qBound(0.0, volume, 100.0), 'f', 0));
}

void MediaPlayer::setAudioTrack(const QString &id)
{
    setPropertyLater(QStringLiteral("aid"), id);
}

void MediaPlayer::setSubtitleTrack(const QString &id)
{
    setPropertyLater(QStringLiteral("sid"), id);
}

void MediaPlayer::attachSurface(QObject *surface)
{
    m_surface = surface;
}

void MediaPlayer::detachSurface(QObject *surface)
{
    // Another surface than the attached one is ignored, so an old surface that goes away late does
    // not detach its successor.
    if (m_surface == surface)
        m_surface = nullptr;
}

void MediaPlayer::notifyFirstFrame()
{
    // Acts once per file, as the start-file event clears the flag. Frames drawn before the file is
    // loaded do not count.
    if (m_firstFrameSeen || !m_loaded)
        return;
    m_firstFrameSeen = true;
    // The next player takes a spare engine; it is made now that this one's file is showing.
    prepareSpareEngine(m_cacheDir);
    Q_EMIT firstFrameRendered();
}

// Resolves the outstanding requests and waits with a failure when no further event will do it: on
// disposal, in the destructor and when the engine shuts down.
void MediaPlayer::finishPending(int error)
{
    // The tables are emptied before the replies are resolved, so a coroutine that resumes and
    // starts a request does not change the container being walked.
    const auto pending = std::exchange(m_pending, {});
    for (Pending p : pending)
        p.reply.resolve(Reply{error, {}});
    const auto waiters = std::exchange(m_restartWaiters, {});
    for (OneShot<Reply> w : waiters)
        w.resolve(Reply{error, {}});
    if (m_openWait)
        m_openWait->resolve(QStringLiteral("the player was closed"));
    if (m_renderReady)
        m_renderReady->resolve(false);
    if (m_idleWait)
        m_idleWait->resolve(false);
}

void MediaPlayer::drainEvents()
{
    if (!m_core || m_disposed)
        return;
    m_core->drainStarted();
    QPointer<MediaPlayer> self(this);
    const MpvApi &api = m_core->api();
    while (true) {
        // A timeout of 0 makes the call return at once, with the none event when the queue is
        // empty. The event's memory belongs to the engine and is valid only until the next call,
        // so the handlers copy what they keep.
        mpv_event *event = api.wait_event(m_core->handle(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(event);
        // A handler may have closed or deleted the player; the handle is then no longer ours.
        if (!self || m_disposed)
            return;
    }
}

void MediaPlayer::handleEvent(void *rawEvent)
{
    auto *event = static_cast<mpv_event *>(rawEvent);
    switch (event->event_id) {
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_GET_PROPERTY_REPLY:
    case MPV_EVENT_COMMAND_REPLY: {
        auto it = m_pending.find(event->reply_userdata);
        if (it == m_pending.end())
            return;
        // Copied out and erased before it is resolved, since a resumed coroutine may change the
        // table and make the iterator stale.
        Pending pending = it.value();
        m_pending.erase(it);
        Reply reply{event->error, {}};
        if (event->event_id == MPV_EVENT_GET_PROPERTY_REPLY && event->error >= 0) {
            auto *property = static_cast<mpv_event_property *>(event->data);
            if (property->format == MPV_FORMAT_NODE)
                reply.value = mpvNodeToVariant(static_cast<mpv_node *>(property->data));
        } else if (event->event_id == MPV_EVENT_COMMAND_REPLY && event->error >= 0) {
            auto *result = static_cast<mpv_event_command *>(event->data);
            reply.value = mpvNodeToVariant(&result->result);
        }
        // An accepted seek moves on to m_restartWaiters and is answered by the next restart event;
        // a refused one is resolved with its error now.
        if (pending.waitsForRestart && reply.ok())
            m_restartWaiters.append(pending.reply);
        else
            pending.reply.resolve(reply);
        return;
    }
    case MPV_EVENT_PROPERTY_CHANGE:
        handlePropertyChange(event->data);
        return;
    case MPV_EVENT_START_FILE:
        // Cleared for each file, so that failureText does not quote a message about the previous
        // one.
        m_lastEngineError.clear();
        m_firstFrameSeen = false;
        return;
    case MPV_EVENT_FILE_LOADED:
        m_loaded = true;
        if (m_openWait)
            m_openWait->resolve(QString());
        Q_EMIT loadedChanged();
        return;
    case MPV_EVENT_END_FILE:
        handleEndFile(event->data);
        return;
    case MPV_EVENT_PLAYBACK_RESTART: {
        const auto waiters = std::exchange(m_restartWaiters, {});
        for (OneShot<Reply> w : waiters)
            w.resolve(Reply{0, {}});
        return;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        auto *message = static_cast<mpv_event_log_message *>(event->data);
        const QString text = QString::fromUtf8(message->text).trimmed();
        qCDebug(lcVideoPlayer).noquote() << "[VideoPlayer] engine" << message->level << message->prefix << ":" << redactUrls(text);
        // Lower levels are more severe, so this keeps error and fatal messages; the latest one
        // then explains a failure.
        if (message->log_level <= MPV_LOG_LEVEL_ERROR && !text.isEmpty())
            m_lastEngineError = text;
        return;
    }
    case MPV_EVENT_SHUTDOWN:
        finishPending(MPV_ERROR_UNINITIALIZED);
        return;
    default:
        return;
    }
}

// A property that has no value at the moment arrives with another format and without usable data,
// so the format is tested before the data is read. Position and duration then count as 0 and pause
// as true, while the volume keeps its old value. Flags arrive as int.
void MediaPlayer::handlePropertyChange(void *rawProperty)
{
    auto *property = static_cast<mpv_event_property *>(rawProperty);
    const char *name = property->name;
    if (qstrcmp(name, "time-pos") == 0) {
        const double value = property->format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(property->data) : 0.0;
        if (value != m_position) {
            m_position = value;
            Q_EMIT positionChanged();
        }
    } else if (qstrcmp(name, "duration") == 0) {
        const double value = property->format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(property->data) : 0.0;
        if (value != m_duration) {
            m_duration = value;
            Q_EMIT durationChanged(value);
        }
    } else if (qstrcmp(name, "pause") == 0) {
        const bool value = property->format == MPV_FORMAT_FLAG ? *static_cast<int *>(property->data) != 0 : true;
        if (value != m_paused) {
            m_paused = value;
            Q_EMIT pausedChanged();
        }
    } else if (qstrcmp(name, "volume") == 0) {
        if (property->format == MPV_FORMAT_DOUBLE && *static_cast<double *>(property->data) != m_volume) {
            m_volume = *static_cast<double *>(property->data);
            Q_EMIT volumeChanged();
        }
    } else if (qstrcmp(name, "eof-reached") == 0) {
        const bool value = property->format == MPV_FORMAT_FLAG && *static_cast<int *>(property->data) != 0;
        if (value != m_completed) {
            m_completed = value;
            Q_EMIT completedChanged(value);
        }
    } else if (qstrcmp(name, "idle-active") == 0) {
        if (m_idleWait && property->format == MPV_FORMAT_FLAG && *static_cast<int *>(property->data) != 0)
            m_idleWait->resolve(true);
    } else if (qstrcmp(name, "track-list") == 0) {
        m_tracks = property->format == MPV_FORMAT_NODE
                       ? MediaTrack::listFromEngine(mpvNodeToVariant(static_cast<mpv_node *>(property->data)))
                       : MediaTrackList();
        m_hasTrackList = property->format == MPV_FORMAT_NODE;
        Q_EMIT tracksChanged();
    }
}

void MediaPlayer::handleEndFile(void *rawEndFile)
{
    auto *endFile = static_cast<mpv_event_end_file *>(rawEndFile);
    if (endFile->reason == MPV_END_FILE_REASON_REDIRECT)
        return; // a playlist entry continues with the next address
    m_loaded = false;
    Q_EMIT loadedChanged();
    const QString failure = endFile->reason == MPV_END_FILE_REASON_ERROR ? failureText(endFile->error)
                                                                        : QStringLiteral("playback stopped");
    // A seek still waiting cannot count on a restart once the file has ended, so it is answered
    // with an error here.
    const auto waiters = std::exchange(m_restartWaiters, {});
    for (OneShot<Reply> w : waiters)
        w.resolve(Reply{MPV_ERROR_GENERIC, {}});
    if (m_openWait)
        m_openWait->resolve(failure);
    if (endFile->reason == MPV_END_FILE_REASON_ERROR) {
        qCWarning(lcVideoPlayer).noquote() << "[VideoPlayer] playback failed:" << redactUrls(failure);
        Q_EMIT errorOccurred(failure);
    }
}

// Prefers the last error the engine logged for the file, which can name the concrete cause, to the
// general text for the error code.
QString MediaPlayer::failureText(int error) const
{
    const QString engineText = m_core ? QString::fromUtf8(m_core->api().error_string(error)) : QString();
    if (m_lastEngineError.isEmpty())
        return engineText;
    return m_lastEngineError;
}
