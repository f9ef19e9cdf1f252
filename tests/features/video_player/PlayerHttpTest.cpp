#include "PlayerHarness.h"
#include "support/StoredRows.h"
#include "support/DevServer.h"
#include "support/MediaClips.h"
#include "support/TestSupport.h"

#include "core/storage/PreferencesStore.h"
#include "features/video_player/MediaPlayer.h"
#include "features/video_player/VideoPlayerController.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace PlayerTesting;

// Playback over HTTP from the development back end's index server, which answers ranged requests
// through signed download links.
class PlayerHttpTest : public QObject {
    Q_OBJECT

    TestContainer m_container;
    QTemporaryDir m_mediaDir;
    std::unique_ptr<MediaClips> m_clips;
    DevServerProcess m_server;

    QString rawAddress(const QString &name) const
    {
        return m_server.baseUrl() + QStringLiteral("/index/clips/api/raw?path=/") + name;
    }

    QString initFailure(VideoPlayerController *controller, qint64 *elapsedMs)
    {
        QElapsedTimer clock;
        clock.start();
        QString failure;
        try {
            await(controller->init());
        } catch (const PlaybackError &error) {
            failure = error.message();
        }
        *elapsedMs = clock.elapsed();
        return failure;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(prepareEngine(&error), qPrintable(error));
        QVERIFY2(MediaClips::generate(m_mediaDir.path(), &error), qPrintable(error));
        m_clips = std::make_unique<MediaClips>(m_mediaDir.path());
        // The server's media folder is ours: one index server over it, and no demo media to make.
        QFile marker(m_mediaDir.filePath(QStringLiteral(".demo-media-complete")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        const QString seed = m_mediaDir.filePath(QStringLiteral("seed.json"));
        QFile seedFile(seed);
        QVERIFY(seedFile.open(QIODevice::WriteOnly));
        seedFile.write(R"({"backend": {"servers": {"clips": {"dir": ".", "pageSize": 20}}}})");
        seedFile.close();
        DevServerProcess::Options options;
        options.demoFile = seed;
        options.extraArguments = {QStringLiteral("--media"), m_mediaDir.path()};
        QVERIFY2(m_server.start(options), qPrintable(m_server.errorString()));
    }

    void init()
    {
        m_container->preferences()->removeIf([](const QString &) { return true; });
        StoredRows(m_container->library()).clear();
        m_server.clearFaults();
        m_server.clearRequests();
    }

    // The headers go with every request (the redirect and the ranged reads too), and resuming seeks
    // inside the remote file.
    void playsWithHeadersAndSeeks()
    {
        StoredRows(m_container->library()).setPosition(QStringLiteral("tracks.mkv"), 7.6);
        // Served slower than it plays from here on, so that the resume point is not read yet when
        // the player seeks there: the seek must become a ranged request.
        m_server.addFault(QJsonObject{{"path", "/files/"}, {"bytesPerSecond", 400000}});
        const QMap<QString, QString> headers{{QStringLiteral("X-Ciravo-Check"), QStringLiteral("one, two")},
                                             {QStringLiteral("X-Ciravo-Session"), QStringLiteral("s3cr3t-session")}};
        PlayerHarness harness(m_container.get(), fileFor(rawAddress(QStringLiteral("tracks.mkv")), QStringLiteral("tracks.mkv")), headers);
        VideoPlayerController *controller = harness.controller();
        LogCapture log;
        await(controller->init());
        QVERIFY2(qAbs(controller->player()->position() - 8.0) < 0.3, qPrintable(QString::number(controller->player()->position())));
        QCOMPARE(controller->player()->duration() > 9.9, true);

        const QJsonArray index = m_server.requests(QStringLiteral("/index/"));
        const QJsonArray files = m_server.requests(QStringLiteral("/files/"));
        QVERIFY(!index.isEmpty());
        QVERIFY(!files.isEmpty());
        bool rangedBeyondStart = false;
        QJsonArray all = index;
        for (const QJsonValue &request : files)
            all.append(request);
        for (const QJsonValue &request : all) {
            const QJsonObject sent = request.toObject().value(QStringLiteral("headers")).toObject();
            QCOMPARE(sent.value(QStringLiteral("x-ciravo-check")).toString(), QStringLiteral("one, two"));
            QCOMPARE(sent.value(QStringLiteral("x-ciravo-session")).toString(), QStringLiteral("s3cr3t-session"));
            const QString range = sent.value(QStringLiteral("range")).toString();
            if (range.startsWith(QLatin1String("bytes=")) && !range.startsWith(QLatin1String("bytes=0-")))
                rangedBeyondStart = true;
        }
        QVERIFY2(rangedBeyondStart, "no ranged read past the start of the file");
        QVERIFY(!log.contains(QStringLiteral("s3cr3t-session")));
        QVERIFY(!log.contains(QStringLiteral("/api/raw")));

        await(controller->dispose());
        QVERIFY(controller->player()->isDisposed());
    }

    // A refused or broken address fails init() with a message in bounded time; nothing hangs.
    void badAddressesFail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("404") << "absent.mkv" << QJsonObject{};
        QTest::newRow("connection dropped") << "tracks.mkv" << QJsonObject{{"path", "/files/"}, {"drop", true}};
        QTest::newRow("server error") << "tracks.mkv" << QJsonObject{{"path", "/files/"}, {"status", 500}};
        QTest::newRow("not a video") << "notvideo.mkv" << QJsonObject{};
    }
    void badAddressesFail()
    {
        QFETCH(QString, name);
        QFETCH(QJsonObject, fault);
        if (!fault.isEmpty())
            m_server.addFault(fault);
        PlayerHarness harness(m_container.get(), fileFor(rawAddress(name), name));
        VideoPlayerController *controller = harness.controller();
        QStringList reported;
        controller->onError = [&](const QString &text) { reported.append(text); };
        qint64 elapsed = 0;
        const QString failure = initFailure(controller, &elapsed);
        QVERIFY2(!failure.isEmpty(), "init() should have failed");
        QVERIFY2(elapsed < 12000, qPrintable(QString::number(elapsed)));
        QCOMPARE(reported, QStringList{failure});
        await(controller->dispose());
        QVERIFY(controller->player()->isDisposed());
    }

    // The server goes away while the file plays: the player reports it or reaches the end it has,
    // and closing still releases the engine at once.
    void serverGoneWhilePlaying()
    {
        m_server.addFault(QJsonObject{{"path", "/files/"}, {"dropAfterBytes", 300000}});
        PlayerHarness harness(m_container.get(), fileFor(rawAddress(QStringLiteral("tracks.mkv")), QStringLiteral("tracks.mkv")));
        VideoPlayerController *controller = harness.controller();
        int ended = 0;
        controller->onCompleted = [&] { ++ended; };
        controller->onError = [&](const QString &) { ++ended; };
        try {
            await(controller->init());
        } catch (const PlaybackError &) {
            ++ended; // cut before the file could be read: also an answer
        }
        QTRY_VERIFY_WITH_TIMEOUT(ended > 0, 15000);
        QElapsedTimer clock;
        clock.start();
        await(controller->dispose());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_MAIN(PlayerHttpTest)
#include "PlayerHttpTest.moc"
