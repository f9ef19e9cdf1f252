/*
 * Plays generated clips through the real engine and checks what the controller does with them:
 * resuming, saving, disposal at awkward moments, tracks, subtitle style and failures. A test
 * typically wraps a clip in a PlayerHarness, awaits the controller's init(), watches the player,
 * then awaits dispose() and reads what was stored. The tests share one container, so its
 * preferences and stored rows are emptied before each run. The clips are made once, and the
 * expected numbers rest on their length and tracks. Engine state changes asynchronously, so many
 * checks poll with a timeout.
 */
#include "PlayerHarness.h"
#include "support/StoredRows.h"
#include "support/MediaClips.h"
#include "support/TestSupport.h"

#include "core/models/ReadingProgress.h"
#include "core/storage/PreferencesStore.h"
#include "features/video_player/MediaPlayer.h"
#include "features/video_player/SpareEngine.h"
#include "features/video_player/TrackSelector.h"
#include "features/video_player/VideoPlayerController.h"
#include "features/video_player/VideoPlayerRegistry.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace PlayerTesting;

namespace {
// Takes one field from every entry, in list order. An entry without the field gives an empty
// string instead of being skipped, so positions still match the entries.
QStringList labelsOf(const QVariantList &entries, const char *field = "label")
{
    QStringList labels;
    for (const QVariant &entry : entries)
        labels.append(entry.toMap().value(QLatin1String(field)).toString());
    return labels;
}

// Returns the id of the first entry marked current, or an empty string when none is marked. It
// stops at the first one, so it would not notice a second tick.
QString currentOf(const QVariantList &entries)
{
    for (const QVariant &entry : entries) {
        if (entry.toMap().value(QStringLiteral("current")).toBool())
            return entry.toMap().value(QStringLiteral("id")).toString();
    }
    return {};
}

// Asks the engine itself instead of the controller, which shows that a setting really arrived. A
// failed request gives an invalid QVariant, so a polling check simply sees a value that does not
// match yet and tries again.
QVariant engineValue(MediaPlayer *player, const QString &name)
{
    const MediaPlayer::Reply reply = await(player->getProperty(name));
    return reply.ok() ? reply.value : QVariant();
}
} // namespace

class PlayerEngineTest : public QObject {
    Q_OBJECT

    TestContainer m_container;
    // Holds the generated clips for the whole run and is removed with the test object.
    QTemporaryDir m_clipDir;
    // Null until initTestCase() has generated the clips. The tests use it unchecked, because Qt
    // Test runs none of them when initTestCase() fails.
    std::unique_ptr<MediaClips> m_clips;

    PreferencesStore *prefs() const { return m_container->preferences(); }
    // Built anew on each call, so a polling check that calls it repeats the whole lookup each
    // time.
    StoredRows rows() const { return StoredRows(m_container->library()); }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(prepareEngine(&error), qPrintable(error));
        QVERIFY2(MediaClips::generate(m_clipDir.path(), &error), qPrintable(error));
        m_clips = std::make_unique<MediaClips>(m_clipDir.path());
    }

    // Qt Test calls this before every test function and again before every data row.
    void init()
    {
        // The predicate accepts every key, so subtitle settings stored by one test cannot change
        // the style expected in another.
        prefs()->removeIf([](const QString &) { return true; });
        // Many tests play the same clip and therefore share the key "plain.mp4"; a position left
        // behind would make the next one resume instead of starting at the beginning.
        StoredRows(m_container->library()).clear();
    }

    // A saved position over 5 s resumes there, rounded to the whole second; 5 s or less starts over.
    void resumesFromTheSavedPosition_data()
    {
        QTest::addColumn<double>("saved");
        QTest::addColumn<double>("expected");
        QTest::newRow("5.0 starts at the beginning") << 5.0 << 0.0;
        // Shows that the limit applies before the rounding: 5.4 is over 5 and resumes at 5,
        // whereas rounding first would give 5, which is not over the limit, and start at 0.
        QTest::newRow("5.4 resumes at 5") << 5.4 << 5.0;
        QTest::newRow("7.6 rounds up to 8") << 7.6 << 8.0;
    }
    void resumesFromTheSavedPosition()
    {
        QFETCH(double, saved);
        QFETCH(double, expected);
        // The row is keyed by the file's name and has to exist before init(), which decides where
        // playback starts.
        StoredRows(m_container->library()).setPosition(QStringLiteral("plain.mp4"), saved);
        PlayerHarness harness(m_container.get(), fileFor(m_clips->plain()));
        MediaPlayer *player = harness.controller()->player();
        await(harness.controller()->init());
        // The exact comparison works because the value comes straight from the data row. Up to a
        // second is allowed in this branch, as playback may already have moved on.
        if (expected == 0.0) {
            QVERIFY2(player->position() < 1.0, qPrintable(QString::number(player->position())));
        } else {
            // The seek has finished when init() returns: playback restarts at the target.
            QVERIFY2(qAbs(player->position() - expected) < 0.3, qPrintable(QString::number(player->position())));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!player->isPaused(), 5000);
    }

    // Every 5 seconds, and once more on dispose: the position in whole seconds and the progress.
    void savesPeriodicallyAndWhenDisposed()
    {
        PlayerHarness harness(m_container.get(), fileFor(m_clips->plain()));
        VideoPlayerController *controller = harness.controller();
        await(controller->init());
        const QString posKey = QStringLiteral("plain.mp4");
        const QString progressKey = QStringLiteral("plain.mp4");
        // Nothing is stored before the first save, so the row awaited next can only come from this
        // playback.
        QVERIFY(!rows().position(posKey));
        QTRY_VERIFY_WITH_TIMEOUT(rows().position(posKey).has_value(), 8000);

        const double saved = *rows().position(posKey);
        QCOMPARE(saved, std::trunc(saved));
        // The save follows a 5-second rhythm while the position counts played time, so a slow
        // start may store less than 5; the range leaves room for that.
        QVERIFY2(saved >= 2 && saved <= 6, qPrintable(QString::number(saved)));
        const QJsonObject progress = QJsonDocument::fromJson(rows().progressText(progressKey)->toUtf8()).object();
        QCOMPARE(progress.value("current").toInteger(), qint64(saved));
        QCOMPARE(progress.value("total").toInteger(), 10);
        // One digit after "00:0" is enough because the value was just limited to 6: a saved 4
        // gives "00:04 / 00:10".
        QCOMPARE(progress.value("label").toString(), QStringLiteral("00:0%1 / 00:10").arg(qint64(saved)));
        QCOMPARE(progress.value("isTimeBased").toBool(), true);
        QVERIFY(!progress.contains("author"));
        // The stored text must also be accepted by the model's own parser, not only hold the right
        // fields.
        QVERIFY(ReadingProgress::fromJsonString(*rows().progressText(progressKey)));

        // Playing over a second past the periodic save makes the save on dispose distinguishable:
        // after a saved 4 the position is beyond 5, so the stored value must change.
        QTRY_VERIFY_WITH_TIMEOUT(controller->player()->position() > saved + 1.0, 5000);
        const double atDispose = controller->player()->position();
        await(controller->dispose());
        // Saving cuts the fraction off, unlike resuming, which rounds: 5.9 is stored as 5.
        QCOMPARE(*rows().position(posKey), std::trunc(atDispose));
        QVERIFY(controller->player()->isDisposed());
    }

    // Disposing a playing file stops it before the player reports itself disposed (and the surface
    // lets the engine go): the position saved is the one before the stop, and the engine is
    // released after.
    void disposingStopsTheFileFirst()
    {
        PlayerHarness harness(m_container.get(), fileFor(m_clips->plain()));
        VideoPlayerController *controller = harness.controller();
        MediaPlayer *player = controller->player();
        await(controller->init());
        QTRY_VERIFY_WITH_TIMEOUT(player->hasShownFirstFrame(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 1.0, 5000);
        // Stays empty if the signal never comes, which keeps "not emitted" apart from "emitted
        // with the file unloaded".
        std::optional<bool> loadedWhenDisposed;
        // The state is read inside the signal because the order matters; once dispose() has
        // returned, it would no longer tell which came first.
        connect(player, &MediaPlayer::disposed, this, [&] { loadedWhenDisposed = player->isLoaded(); });
        const double before = player->position();
        await(controller->dispose());
        QVERIFY(loadedWhenDisposed.has_value());
        QVERIFY(!*loadedWhenDisposed);
        const double saved = *StoredRows(m_container->library()).position(QStringLiteral("plain.mp4"));
        // Playback continues between reading the position and saving it, so a position of 1.7
        // allows anything from 1 up to, but not including, 2.7.
        QVERIFY2(saved >= std::trunc(before) && saved < before + 1.0, qPrintable(QString::number(saved)));
        QVERIFY(player->isDisposed());
    }

    // A spare engine made with the player's options is the next player's engine at once (opening
    // waits for no engine to be made) and plays; it is never handed out twice, the next spare is
    // made once that player's first frame shows, and a player with other options never takes it.
    void aPlayerTakesTheSpareEngineMadeAhead()
    {
        const QString cacheDir = m_container->videoPlayers()->controllerSetup().mediaCacheDir;
        // Readiness is asked per set of options, so these must be built from the same cache
        // directory as the container's own players.
        const MpvCore::Options options = MediaPlayer::engineOptions(cacheDir);
        // Each poll asks for a spare again and then checks for it. The inner parentheses keep the
        // comma operator from being taken as a macro argument separator.
        QTRY_VERIFY_WITH_TIMEOUT((MediaPlayer::prepareSpareEngine(cacheDir), SpareEngine::isReady(options)), 10000);

        PlayerHarness harness(m_container.get(), fileFor(m_clips->plain()));
        MediaPlayer *player = harness.controller()->player();
        // An engine right after construction, before init(), means the spare was taken; the next
        // check shows that it is no longer on offer.
        QVERIFY(player->core());
        QVERIFY(!SpareEngine::isReady(options));
        QSignalSpy firstFrame(player, &MediaPlayer::firstFrameRendered);
        await(harness.controller()->init());
        QTRY_COMPARE_WITH_TIMEOUT(firstFrame.count(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.5, 5000);
        // Nothing here asks for a spare, so the new one must come from the player's own first
        // frame.
        QTRY_VERIFY_WITH_TIMEOUT(SpareEngine::isReady(options), 10000);

        QTemporaryDir otherCache;
        // Another cache directory gives other options, so the spare that is ready does not fit and
        // this player starts without an engine, receiving its own later.
        MediaPlayer other(otherCache.path());
        QVERIFY(!other.core());
        QVERIFY(!SpareEngine::isReady(options)); // let go: a spare is made for the options in use
        QTRY_VERIFY_WITH_TIMEOUT(other.core(), 10000);
        // No harness owns this player, so the test disposes it itself.
        await(other.dispose());
    }

    // Closed while still opening: no playback starts and nothing is saved.
    void disposedWhileOpening_data()
    {
        QTest::addColumn<bool>("hasSaved");
        QTest::newRow("from the beginning") << false;
        QTest::newRow("resuming") << true;
    }
    void disposedWhileOpening()
    {
        QFETCH(bool, hasSaved);
        const QString posKey = QStringLiteral("tracks.mkv");
        if (hasSaved)
            rows().setPosition(posKey, 7.0);
        // Capturing starts before the player exists, so no early engine command is missed.
        LogCapture log;
        PlayerHarness harness(m_container.get(), fileFor(m_clips->tracks()));
        VideoPlayerController *controller = harness.controller();
        bool initDone = false;
        QString initFailure;
        // The closure outlives the task: the test waits for it below.
        auto run = [&]() -> QCoro::Task<void> {
            // The task is not awaited, so a failure is kept as text here and checked at the end
            // instead of being lost with the task.
            try {
                co_await controller->init();
            } catch (const PlaybackError &error) {
                initFailure = error.message();
            }
            initDone = true;
        };
        // A QCoro task starts at once and runs to its first suspension, so init() is already under
        // way when dispose() is called.
        run();
        await(controller->dispose());
        // init() has to finish by itself after the disposal, without hanging and without reporting
        // an error.
        QTRY_VERIFY_WITH_TIMEOUT(initDone, 5000);
        QVERIFY2(initFailure.isEmpty(), qPrintable(initFailure));
        QVERIFY(controller->player()->isDisposed());
        if (hasSaved) {
            // The earlier position must survive: a save during the aborted opening would have
            // replaced 7 with the point reached so far.
            QCOMPARE(*rows().position(posKey), 7.0);
            QVERIFY(!log.contains(QStringLiteral("set pause = no")));
        } else {
            QVERIFY(!rows().position(posKey));
        }
        QVERIFY(!StoredRows(m_container->library()).progressText(QStringLiteral("tracks.mkv")).has_value());
    }

    // The end of the file is reported once; the position near the end is kept.
    void reportsCompletion()
    {
        PlayerHarness harness(m_container.get(), fileFor(m_clips->plain()));
        VideoPlayerController *controller = harness.controller();
        int completions = 0;
        controller->onCompleted = [&] { ++completions; };
        QSignalSpy completed(controller, &VideoPlayerController::completed);
        await(controller->init());
        // One second before the end of the 10-second clip, so the end is reached by playing, well
        // within the timeout.
        QVERIFY(await(controller->player()->seek(9.0)));
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 6000);
        // The callback and the signal are separate routes, and each must report the end exactly
        // once.
        QCOMPARE(completed.count(), 1);
        await(controller->dispose());
        // Disposing after the end must not store a position that has gone back to the start.
        QVERIFY(*StoredRows(m_container->library()).position(QStringLiteral("plain.mp4")) >= 9.0);
    }

    // A stream whose duration never becomes known: the resume is dropped when the wait for it ends
    // (10 s in the program, shortened here) and only the position is saved.
    void resumeWaitEndsWithoutADuration()
    {
        const QString posKey = QStringLiteral("stream.h264");
        rows().setPosition(posKey, 7.0);
        // A local setup object, so the shorter wait applies to this harness alone.
        VideoPlayerController::Setup setup = m_container->videoPlayers()->controllerSetup();
        // Checks the program's normal wait before it is replaced, since the rest of the test no
        // longer covers that value.
        QCOMPARE(setup.resumeWait, VideoPlayerController::kResumeWait);
        setup.resumeWait = std::chrono::milliseconds(1500);
        PlayerHarness harness(setup, fileFor(m_clips->stream()));
        VideoPlayerController *controller = harness.controller();
        QElapsedTimer clock;
        clock.start();
        await(controller->init());
        const qint64 waited = clock.elapsed();
        // The lower bound sits just under 1500 ms to tolerate timer inaccuracy. The upper one
        // stays below the normal 10 s, so the shortened wait must have been used.
        QVERIFY2(waited >= 1400 && waited < 6000, qPrintable(QString::number(waited)));
        // Zero is how the player reports an unknown duration.
        QCOMPARE(controller->player()->duration(), 0.0);
        QVERIFY2(controller->player()->position() < 1.0, qPrintable(QString::number(controller->player()->position())));
        QTRY_VERIFY_WITH_TIMEOUT(controller->player()->position() > 1.0, 5000);
        const double atDispose = controller->player()->position();
        await(controller->dispose());
        // The dropped 7 is overwritten by the position really reached, while the progress row,
        // which needs a total, is not written.
        QCOMPARE(*rows().position(posKey), std::trunc(atDispose));
        QVERIFY(!StoredRows(m_container->library()).progressText(QStringLiteral("stream.h264")).has_value());
    }

    // Closing during that wait ends it at once, without playing.
    void disposedWhileWaitingForADuration()
    {
        // The saved position is what makes init() wait: without one there is nothing to resume and
        // no duration is needed.
        StoredRows(m_container->library()).setPosition(QStringLiteral("stream.h264"), 7.0);
        LogCapture log;
        PlayerHarness harness(m_container.get(), fileFor(m_clips->stream()));
        VideoPlayerController *controller = harness.controller();
        bool initDone = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await controller->init();
            initDone = true;
        };
        run();
        // Once the file is loaded, init() is past the opening, so the disposal falls into the wait
        // for the duration; disposedWhileOpening() covers the earlier moment.
        QTRY_VERIFY_WITH_TIMEOUT(controller->player()->isLoaded(), 5000);
        QElapsedTimer clock;
        clock.start();
        await(controller->dispose());
        QTRY_VERIFY_WITH_TIMEOUT(initDone, 3000);
        // The wait has its full 10 s here, so finishing within 3 s shows that it was cut short.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!log.contains(QStringLiteral("set pause = no")));
    }

    // The lists follow the engine: pseudo-tracks first, labels and badges from the file's tags.
    void tracksFromTheEngine()
    {
        PlayerHarness harness(m_container.get(), fileFor(m_clips->tracks()));
        VideoPlayerController *controller = harness.controller();
        TrackSelector selector;
        selector.setPlayer(controller->player());
        selector.setController(controller);
        // Before a file is loaded there is no audio to choose, and the subtitle list holds only
        // the off entry, which counts as chosen.
        QVERIFY(!selector.audioAvailable());
        QCOMPARE(labelsOf(selector.subtitleEntries()), QStringList{QStringLiteral("Tắt")});
        QVERIFY(selector.subtitlesOff());

        await(controller->init());
        QTRY_VERIFY_WITH_TIMEOUT(selector.audioAvailable(), 5000);
        // A track with a title shows language and title; one without shows its language and
        // number, as in "Tiếng Việt (Track 2)".
        QCOMPARE(labelsOf(selector.audioEntries()),
                 (QStringList{"Auto", "Tắt", "English — Director's commentary", "Tiếng Việt (Track 2)"}));
        QCOMPARE(labelsOf(selector.audioEntries(), "id"), (QStringList{"auto", "no", "1", "2"}));
        QCOMPARE(labelsOf(selector.subtitleEntries()), (QStringList{"Auto", "Tắt", "Tiếng Việt (Track 1)", "English — Signs"}));
        // The two pseudo-tracks have no format and give empty badges, which still take their
        // places in the list.
        QCOMPARE(labelsOf(selector.subtitleEntries(), "badge"), (QStringList{"", "", "SRT", "ASS"}));
        QCOMPARE(currentOf(selector.audioEntries()), QStringLiteral("1"));

        QSignalSpy changed(&selector, &TrackSelector::tracksChanged);
        selector.selectAudio(QStringLiteral("2"));
        // The tick moves only after the engine has switched, so it is awaited rather than read at
        // once.
        QTRY_COMPARE_WITH_TIMEOUT(currentOf(selector.audioEntries()), QStringLiteral("2"), 5000);
        selector.selectSubtitle(QStringLiteral("2"));
        QTRY_COMPARE_WITH_TIMEOUT(currentOf(selector.subtitleEntries()), QStringLiteral("2"), 5000);
        QVERIFY(!selector.subtitlesOff());
        // A lower bound, because the engine may report more changes than the two selections made
        // here.
        QVERIFY(changed.count() >= 2);
        selector.selectSubtitle(QStringLiteral("no"));
        QTRY_VERIFY_WITH_TIMEOUT(selector.subtitlesOff(), 5000);
        QCOMPARE(currentOf(selector.subtitleEntries()), QStringLiteral("no"));

        // "Auto" stays ticked once chosen, though the engine reports the track it then plays.
        selector.selectAudio(QStringLiteral("auto"));
        // Track 2 was playing before, so the change to 1 proves that the engine acted on "auto"
        // and made its own choice.
        QTRY_COMPARE_WITH_TIMEOUT(controller->player()->currentTrack(QStringLiteral("audio")), QStringLiteral("1"), 5000);
        QCOMPARE(currentOf(selector.audioEntries()), QStringLiteral("auto"));
        selector.selectSubtitle(QStringLiteral("auto"));
        QCOMPARE(currentOf(selector.subtitleEntries()), QStringLiteral("auto"));
        selector.selectAudio(QStringLiteral("2"));
        QTRY_COMPARE_WITH_TIMEOUT(currentOf(selector.audioEntries()), QStringLiteral("2"), 5000);
        // A new audio choice must leave the remembered "auto" for subtitles alone.
        QCOMPARE(currentOf(selector.subtitleEntries()), QStringLiteral("auto"));
    }

    // An external subtitle file becomes the current track, drawn with the user's size and box.
    void externalSubtitleUsesTheUserStyle()
    {
        // Both preferences are stored before the controller exists, so init() has to pick them up
        // without any setter being called.
        prefs()->setInt(QStringLiteral("sub_font_size"), 80);
        prefs()->setBool(QStringLiteral("sub_bg_enabled"), true);
        PlayerHarness harness(m_container.get(), fileFor(m_clips->plain()));
        VideoPlayerController *controller = harness.controller();
        MediaPlayer *player = controller->player();
        await(controller->init());
        QCOMPARE(controller->subFontSize(), 80);
        QVERIFY(controller->subBgEnabled());

        TrackSelector selector;
        selector.setPlayer(player);
        selector.setController(controller);
        QVERIFY(await(selector.loadSubtitleFile(m_clips->subtitle())));
        QTRY_VERIFY_WITH_TIMEOUT(!selector.subtitlesOff(), 5000);
        const QString current = player->currentTrack(QStringLiteral("sub"));
        const auto tracks = player->tracks();
        // The type is compared as well as the id because audio and subtitle tracks are numbered
        // separately; both kinds can have a track 1.
        const auto external = std::find_if(tracks.cbegin(), tracks.cend(), [&](const MediaTrack &t) { return t.type == QLatin1String("sub") && t.id == current; });
        QVERIFY(external != tracks.cend());
        QVERIFY2(external->external, qPrintable(QStringLiteral("track %1 (%2) is not external").arg(external->id, external->type)));
        QCOMPARE(labelsOf(selector.subtitleEntries(), "badge").last(), QStringLiteral("SRT"));

        QTRY_COMPARE_WITH_TIMEOUT(engineValue(player, QStringLiteral("sub-font-size")).toDouble(), 80.0, 3000);
        // The first two digits are the opacity: E6 is 230 of 255, a black box at about 90 percent.
        QTRY_COMPARE_WITH_TIMEOUT(engineValue(player, QStringLiteral("sub-back-color")).toString(), QStringLiteral("#E6000000"), 3000);
        QCOMPARE(engineValue(player, QStringLiteral("sub-ass-override")).toBool(), false); // "no"
        QCOMPARE(engineValue(player, QStringLiteral("sub-visibility")).toBool(), true);

        controller->setSubtitleBgEnabled(false);
        // The preference is written at once, while the engine's colour follows later and is
        // polled.
        QCOMPARE(*prefs()->getBool(QStringLiteral("sub_bg_enabled")), false);
        // This engine draws a box for any visible background colour, so "off" clears it.
        QTRY_COMPARE_WITH_TIMEOUT(engineValue(player, QStringLiteral("sub-back-color")).toString(), QStringLiteral("#00000000"), 3000);
    }

    // The two outer rows fix the limits: 10 is raised to 30 and 500 lowered to 120.
    void fontSizeIsClamped_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("applied");
        QTest::newRow("below the range") << 10 << 30;
        QTest::newRow("above the range") << 500 << 120;
        QTest::newRow("inside") << 85 << 85;
    }
    void fontSizeIsClamped()
    {
        QFETCH(int, asked);
        QFETCH(int, applied);
        PlayerHarness harness(m_container.get(), fileFor(m_clips->plain()));
        VideoPlayerController *controller = harness.controller();
        await(controller->init());
        controller->setSubFontSize(asked);
        QCOMPARE(controller->subFontSize(), applied);
        // The clamped size is stored, not the one asked for, so 500 leaves 120 in the controller,
        // the preferences and the engine alike.
        QCOMPARE(*prefs()->getInt(QStringLiteral("sub_font_size")), qint64(applied));
        QTRY_COMPARE_WITH_TIMEOUT(engineValue(controller->player(), QStringLiteral("sub-font-size")).toDouble(), double(applied), 3000);
    }

    // What cannot be played fails init() with a message; the engine is released all the same.
    void badFilesFailWithAMessage_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not a video") << "text";
    }
    void badFilesFailWithAMessage()
    {
        QFETCH(QString, which);
        // The first path names a file that was never made; the second exists but holds no video,
        // so the failure comes from its content.
        const QString path = which == QLatin1String("missing") ? m_clipDir.filePath(QStringLiteral("absent.mkv")) : m_clips->notVideo();
        PlayerHarness harness(m_container.get(), fileFor(path));
        VideoPlayerController *controller = harness.controller();
        QStringList reported;
        controller->onError = [&](const QString &text) { reported.append(text); };
        QString failure;
        try {
            await(controller->init());
        } catch (const PlaybackError &error) {
            failure = error.message();
        }
        QVERIFY2(!failure.isEmpty(), "init() should have failed");
        // Comparing with a one-element list checks that the callback got the same message as the
        // exception, and got it only once.
        QCOMPARE(reported, QStringList{failure});
        await(controller->dispose());
        QVERIFY(controller->player()->isDisposed());
        // A file that never played must leave no position behind, not even 0.
        QVERIFY(!rows().position(controller->file().name));
    }
};

QTEST_MAIN(PlayerEngineTest)
#include "PlayerEngineTest.moc"
