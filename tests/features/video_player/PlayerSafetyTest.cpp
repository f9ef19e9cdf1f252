#include "PlayerHarness.h"
#include "support/DevServer.h"
#include "support/MediaClips.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestSupport.h"

#include "features/video_player/MediaPlayer.h"
#include "core/net/Origins.h"
#include "features/video_player/RedirectProbe.h"
#include "features/video_player/VideoPlayerController.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace PlayerTesting;

namespace {

// An https server on 127.0.0.1 with a certificate that nobody vouches for. Counts the handshakes
// it finished and the requests that reached it through them.
class SelfSignedServer : public QTcpServer {
public:
    SelfSignedServer(const QSslCertificate &certificate, const QSslKey &key, QByteArray body)
        : m_certificate(certificate)
        , m_key(key)
        , m_body(std::move(body))
    {
        listen(QHostAddress::LocalHost, 0);
    }
    int connections = 0;
    int requests = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++connections;
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            ++requests;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/x-matroska\r\nContent-Length: "
                          + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
        });
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
    QByteArray m_body;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens an address and answers the failure text, or an empty text when it played past the start.
QString openAndPlay(AppContainer *container, const MediaFile &file, const QMap<QString, QString> &headers = {})
{
    PlayerHarness harness(container, file, headers);
    VideoPlayerController *controller = harness.controller();
    QString failure;
    try {
        await(controller->init());
    } catch (const PlaybackError &error) {
        failure = error.message();
    }
    if (failure.isEmpty()) {
        MediaPlayer *player = controller->player();
        QSignalSpy errors(player, &MediaPlayer::errorOccurred);
        QElapsedTimer clock;
        clock.start();
        while (player->position() < 0.5 && errors.isEmpty() && clock.elapsed() < 10000)
            QTest::qWait(50);
        if (player->position() < 0.5)
            failure = errors.isEmpty() ? QStringLiteral("did not play") : errors.constFirst().constFirst().toString();
    }
    await(controller->dispose());
    return failure;
}

} // namespace

// What the media engine may reach: certificates are checked, credentials stay with their origin,
// and a playlist from the network never reaches this computer's files.
class PlayerSafetyTest : public QObject {
    Q_OBJECT

    TestContainer m_container;
    QTemporaryDir m_dir;
    QTemporaryDir m_mediaDir; // what the development back end's index server lists
    std::unique_ptr<MediaClips> m_clips;
    DevServerProcess m_server;

    QString rawAddress(const QString &name) const
    {
        return m_server.baseUrl() + QStringLiteral("/index/clips/api/raw?path=/") + name;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(prepareEngine(&error), qPrintable(error));
        QVERIFY2(MediaClips::generate(m_dir.path(), &error), qPrintable(error));
        m_clips = std::make_unique<MediaClips>(m_dir.path());

        // The media: the clip and a transport-stream segment of it, in the server's folder and
        // (the segment) in a folder of its own.
        QVERIFY(QFile::copy(m_clips->tracks(), m_mediaDir.filePath(QStringLiteral("tracks.mkv"))));
        QDir().mkpath(m_dir.filePath(QStringLiteral("local")));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                                              m_clips->plain(), QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-bsf:v"),
                                              QStringLiteral("h264_mp4toannexb"), m_mediaDir.filePath(QStringLiteral("segment.ts"))});
        QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
        QVERIFY(QFile::copy(m_mediaDir.filePath(QStringLiteral("segment.ts")), m_dir.filePath(QStringLiteral("local/segment.ts"))));
        QFile marker(m_mediaDir.filePath(QStringLiteral(".demo-media-complete")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        const QString seed = m_dir.filePath(QStringLiteral("seed.json"));
        QFile seedFile(seed);
        QVERIFY(seedFile.open(QIODevice::WriteOnly));
        seedFile.write(R"({"backend": {"servers": {"clips": {"dir": ".", "pageSize": 20}}}})");
        seedFile.close();
        DevServerProcess::Options options;
        options.demoFile = seed;
        options.extraArguments = {QStringLiteral("--media"), m_mediaDir.path()};
        QVERIFY2(m_server.start(options), qPrintable(m_server.errorString()));
    }

    void init() { m_server.clearRequests(); }

    void origins_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("same address") << "http://127.0.0.1:8080/a.mkv" << "http://127.0.0.1:8080/b/c.mkv" << true;
        QTest::newRow("default port spelled out") << "https://nas.local/a" << "https://nas.local:443/b" << true;
        QTest::newRow("host case") << "http://NAS.local/a" << "http://nas.local/a" << true;
        QTest::newRow("other port") << "http://127.0.0.1:8080/a" << "http://127.0.0.1:8081/a" << false;
        QTest::newRow("other host") << "http://127.0.0.1/a" << "http://127.0.0.2/a" << false;
        QTest::newRow("https to http") << "https://nas.local/a" << "http://nas.local:443/a" << false;
    }
    void origins()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(Origins::sameOrigin(QUrl(a), QUrl(b)), same);
    }

    // A self-signed certificate is refused: the engine reports a failure and no request gets through.
    void selfSignedHttpsFails()
    {
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        QVERIFY(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
        SelfSignedServer server(QSslCertificate(readAll(cert)), QSslKey(readAll(key), QSsl::Rsa), readAll(m_clips->tracks()));
        QVERIFY(server.isListening());

        const QString address = QStringLiteral("https://127.0.0.1:%1/tracks.mkv").arg(server.serverPort());
        const QString failure = openAndPlay(m_container.get(), fileFor(address, QStringLiteral("tracks.mkv")));
        QVERIFY2(!failure.isEmpty(), "a self-signed https address played");
        QVERIFY2(failure != QLatin1String("did not play"), "the failure has no message");
        QVERIFY2(server.connections > 0, "the engine never reached the server");
        QCOMPARE(server.requests, 0);
    }

    // The WebDAV authorisation goes to its own server only: after a redirect to another port the
    // file is fetched without it; a redirect within the same server keeps it on every request.
    void credentialsStayWithTheirOrigin()
    {
        const QMap<QString, QString> headers{{QStringLiteral("Authorization"), QStringLiteral("Basic dXNlcjpzM2NyM3Q=")},
                                             {QStringLiteral("X-Ciravo-Check"), QStringLiteral("kept")}};
        ScriptedHttpServer nas;
        nas.onRequest([&](ScriptedHttpServer::Exchange &x) {
            x.reply(302, "", "text/plain", {{"Location", rawAddress(QStringLiteral("tracks.mkv")).toUtf8()}});
        });
        QCOMPARE(openAndPlay(m_container.get(), fileFor(nas.baseUrl() + QStringLiteral("/Movies/away.mkv")), headers), QString());
        QVERIFY(!nas.requests().isEmpty());
        QCOMPARE(nas.requests().constFirst().header("Authorization"), QByteArray("Basic dXNlcjpzM2NyM3Q="));
        const QJsonArray away = m_server.requests(QStringLiteral("/"));
        QVERIFY(!away.isEmpty());
        for (const QJsonValue &request : away) {
            const QJsonObject sent = request.toObject().value(QStringLiteral("headers")).toObject();
            QVERIFY2(!sent.contains(QStringLiteral("authorization")), qPrintable(request.toObject().value(QStringLiteral("path")).toString()));
            QCOMPARE(sent.value(QStringLiteral("x-ciravo-check")).toString(), QStringLiteral("kept"));
        }

        // A redirect within the same server keeps them on every request.
        ScriptedHttpServer home;
        const QByteArray clip = readAll(m_clips->tracks());
        home.onRequest([&](ScriptedHttpServer::Exchange &x) {
            if (x.request.target == "/Movies/moved.mkv")
                x.reply(302, "", "text/plain", {{"Location", "/Movies/here.mkv"}});
            else
                x.reply(200, clip, "video/x-matroska");
        });
        QCOMPARE(openAndPlay(m_container.get(), fileFor(home.baseUrl() + QStringLiteral("/Movies/moved.mkv")), headers), QString());
        bool reachedTarget = false;
        for (const ScriptedHttpServer::Request &request : home.requests()) {
            QCOMPARE(request.header("Authorization"), QByteArray("Basic dXNlcjpzM2NyM3Q="));
            reachedTarget = reachedTarget || request.target == "/Movies/here.mkv";
        }
        QVERIFY(reachedTarget);
    }

    // A playlist from the network may name network segments, never files of this computer.
    void remotePlaylistsStayRemote_data()
    {
        QTest::addColumn<QString>("playlistName");
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<bool>("plays");
        const QByteArray hls = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:10.0,\n%SEGMENT%\n#EXT-X-ENDLIST\n";
        QTest::newRow("stream segment from the server") << "remote.m3u8" << QByteArray(hls).replace("%SEGMENT%", "%REMOTE%") << true;
        QTest::newRow("stream segment from a local file") << "file.m3u8" << QByteArray(hls).replace("%SEGMENT%", "file://%LOCAL%") << false;
        QTest::newRow("stream segment from a local path") << "path.m3u8" << QByteArray(hls).replace("%SEGMENT%", "%LOCAL%") << false;
        QTest::newRow("playlist naming a local file") << "local.m3u" << QByteArray("#EXTM3U\n%LOCAL%\n") << false;
        QTest::newRow("playlist naming a device") << "device.m3u" << QByteArray("#EXTM3U\n/dev/zero\n") << false;
    }
    void remotePlaylistsStayRemote()
    {
        QFETCH(QString, playlistName);
        QFETCH(QByteArray, playlist);
        QFETCH(bool, plays);
        // Outside the server's folder, so that only the file protocol could reach it.
        const QString local = m_dir.filePath(QStringLiteral("local/segment.ts"));
        playlist.replace("%REMOTE%", rawAddress(QStringLiteral("segment.ts")).toUtf8()).replace("%LOCAL%", local.toUtf8());
        QFile file(m_mediaDir.filePath(playlistName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(playlist);
        file.close();
        const QString failure = openAndPlay(m_container.get(), fileFor(rawAddress(playlistName), playlistName));
        QVERIFY2(failure.isEmpty() == plays, qPrintable(failure.isEmpty() ? QStringLiteral("it played") : failure));
    }
};

QTEST_MAIN(PlayerSafetyTest)
#include "PlayerSafetyTest.moc"
