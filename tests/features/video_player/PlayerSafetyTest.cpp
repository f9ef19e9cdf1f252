/*
 * Plays clips from servers under the test's control and then reads which requests and headers
 * reached them, to pin down what the playback engine may open and what it sends along. A TLS
 * server, scripted servers in the role of the NAS and one development back end, started once for
 * the class, take part. openAndPlay turns a whole playback into one text, empty for success, and
 * the playback tests judge that text first. The back end's request log is emptied before each
 * test, so what is read there belongs to the playback just made.
 */
#include "PlayerHarness.h"
#include "support/DevServer.h"
#include "support/MediaClips.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestSupport.h"

#include "features/video_player/MediaPlayer.h"
#include "core/net/Origins.h"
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
        // Port 0 lets the system pick a free port, which serverPort() then tells. A constructor
        // cannot report a failed listen, so the caller has to check isListening().
        listen(QHostAddress::LocalHost, 0);
    }
    // Raised as soon as a TCP connection arrives, before any TLS exchange, so it shows only that
    // the engine reached the server.
    int connections = 0;
    // Raised when decrypted data contains the end of a request head, which takes a client that
    // accepted the certificate.
    int requests = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++connections;
        // The server is the parent, so the sockets are deleted along with it.
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        // Certificate and key must be in place before startServerEncryption(), because the
        // handshake presents them.
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            ++requests;
            // Answers with the complete clip, so a client that did accept the certificate would
            // really play it and the test would notice.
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

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens an address and answers the failure text, or an empty text when it played past the start
// (and, with a seek target, played again after seeking there).
QString openAndPlay(AppContainer *container, const MediaFile &file, const QMap<QString, QString> &headers = {},
                    std::optional<double> seekTo = std::nullopt)
{
    PlayerHarness harness(container, file, headers);
    VideoPlayerController *controller = harness.controller();
    QString failure;
    try {
        // init() reports a failure by throwing. A PlaybackError becomes the returned text, while
        // other exceptions leave the function.
        await(controller->init());
    } catch (const PlaybackError &error) {
        failure = error.message();
    }
    auto playsPast = [&](double seconds) {
        MediaPlayer *player = controller->player();
        // The spy is new for each call, so only errors raised during this wait are seen, not one
        // from before the seek.
        QSignalSpy errors(player, &MediaPlayer::errorOccurred);
        QElapsedTimer clock;
        clock.start();
        // Ends on whichever comes first: the position is reached, an error arrives or 10 s have
        // passed. qWait keeps the event loop running, which playback and the servers in this
        // process depend on.
        while (player->position() < seconds && errors.isEmpty() && clock.elapsed() < 10000)
            QTest::qWait(50);
        // The position decides, not the error: reaching the goal counts as success. With a goal of
        // 0.5 and no error the text is "did not play past 0.5 s".
        if (player->position() < seconds)
            failure = errors.isEmpty() ? QStringLiteral("did not play past %1 s").arg(seconds)
                                       : errors.constFirst().constFirst().toString();
    };
    if (failure.isEmpty())
        playsPast(0.5);
    // Right after a seek the position may equal the target without anything having been decoded
    // there, so playback has to go 0.3 s further: a seek to 8.0 must pass 8.3.
    if (failure.isEmpty() && seekTo) {
        if (!await(controller->player()->seek(*seekTo)))
            failure = QStringLiteral("the seek failed");
        else
            playsPast(*seekTo + 0.3);
    }
    // Awaited after a failure too, so the controller has shut down before the harness is destroyed
    // and before the caller reads the servers' logs.
    await(controller->dispose());
    return failure;
}

// The range start of a request ("bytes=N-"), or none.
std::optional<qint64> rangeStart(const ScriptedHttpServer::Request &request)
{
    const QByteArray range = request.header("Range");
    if (!range.startsWith("bytes="))
        return std::nullopt;
    // For "bytes=1200-" the dash is at index 10, so 10 - 6 = 4 characters are taken from index 6,
    // giving 1200.
    return range.mid(6, range.indexOf('-') - 6).toLongLong();
}

} // namespace

// What the media engine may reach: certificates are checked, credentials stay with their origin,
// and a playlist from the network never reaches this computer's files.
class PlayerSafetyTest : public QObject {
    Q_OBJECT

    TestContainer m_container;
    // Holds the clips, the key pair, the seed file and a "local" folder, none of which the back
    // end serves.
    QTemporaryDir m_dir;
    QTemporaryDir m_mediaDir; // what the development back end's index server lists
    std::unique_ptr<MediaClips> m_clips;
    // Declared after both folders, so it is destroyed before they are deleted.
    DevServerProcess m_server;

    QString rawAddress(const QString &name) const
    {
        // The name goes into the query as it is, so it must not need escaping. "clips" has to
        // match the server key written to the seed file in initTestCase.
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
        // Copies the streams without encoding them again. The bitstream filter rewrites H.264 from
        // the length-prefixed form used in MP4 to the start codes a transport stream needs.
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                                              m_clips->plain(), QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-bsf:v"),
                                              QStringLiteral("h264_mp4toannexb"), m_mediaDir.filePath(QStringLiteral("segment.ts"))});
        // waitForFinished() is also false when ffmpeg could not be started, so a missing tool
        // fails here rather than in a later test.
        QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
        // The same bytes lie inside and outside the served folder. A playlist case that fails with
        // the local copy therefore fails because of where the segment is, not because of what it
        // contains.
        QVERIFY(QFile::copy(m_mediaDir.filePath(QStringLiteral("segment.ts")), m_dir.filePath(QStringLiteral("local/segment.ts"))));
        QFile marker(m_mediaDir.filePath(QStringLiteral(".demo-media-complete")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        const QString seed = m_dir.filePath(QStringLiteral("seed.json"));
        QFile seedFile(seed);
        QVERIFY(seedFile.open(QIODevice::WriteOnly));
        seedFile.write(R"({"backend": {"servers": {"clips": {"dir": ".", "pageSize": 20}}}})");
        // Closing flushes the text to disk before the back end is started with this path.
        seedFile.close();
        DevServerProcess::Options options;
        options.demoFile = seed;
        options.extraArguments = {QStringLiteral("--media"), m_mediaDir.path()};
        QVERIFY2(m_server.start(options), qPrintable(m_server.errorString()));
    }

    // Qt Test calls this before each data row as well, so the rows of one test do not see each
    // other's requests.
    void init() { m_server.clearRequests(); }

    void origins_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("same address") << "http://127.0.0.1:8080/a.mkv" << "http://127.0.0.1:8080/b/c.mkv" << true;
        // 443 is the default port of https, so leaving it out and writing it must compare as
        // equal.
        QTest::newRow("default port spelled out") << "https://nas.local/a" << "https://nas.local:443/b" << true;
        QTest::newRow("host case") << "http://NAS.local/a" << "http://nas.local/a" << true;
        QTest::newRow("other port") << "http://127.0.0.1:8080/a" << "http://127.0.0.1:8081/a" << false;
        QTest::newRow("other host") << "http://127.0.0.1/a" << "http://127.0.0.2/a" << false;
        // The port is written out so that both sides use 443 and the scheme is the only
        // difference.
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
        // Without this, a failure that happened before any connection was made would pass for a
        // refused certificate.
        QVERIFY2(server.connections > 0, "the engine never reached the server");
        QCOMPARE(server.requests, 0);
    }

    // The WebDAV authorisation goes to its own server only: after a redirect to another port the
    // file is fetched without it; a redirect within the same server keeps it on every request.
    void credentialsStayWithTheirOrigin()
    {
        // Two headers that must stay with the NAS and one, User-Agent, that is expected to travel
        // on after a redirect.
        const QMap<QString, QString> headers{{QStringLiteral("Authorization"), QStringLiteral("Basic dXNlcjpzM2NyM3Q=")},
                                             {QStringLiteral("X-Ciravo-Check"), QStringLiteral("kept")},
                                             {QStringLiteral("User-Agent"), QStringLiteral("Ciravo-Check")}};
        ScriptedHttpServer nas;
        // Each request to the NAS is redirected, so whatever plays has come from the back end;
        // /Movies/away.mkv has no content of its own.
        nas.onRequest([&](ScriptedHttpServer::Exchange &x) {
            x.reply(302, "", "text/plain", {{"Location", rawAddress(QStringLiteral("tracks.mkv")).toUtf8()}});
        });
        QCOMPARE(openAndPlay(m_container.get(), fileFor(nas.baseUrl() + QStringLiteral("/Movies/away.mkv")), headers), QString());
        QVERIFY(!nas.requests().isEmpty());
        // Proves that the headers were sent in the first place. Otherwise their absence after the
        // redirect would say nothing.
        QCOMPARE(nas.requests().constFirst().header("Authorization"), QByteArray("Basic dXNlcjpzM2NyM3Q="));
        QCOMPARE(nas.requests().constFirst().header("X-Ciravo-Check"), QByteArray("kept"));
        const QJsonArray away = m_server.requests(QStringLiteral("/"));
        // An empty log would let the loop below pass without having checked a single request.
        QVERIFY(!away.isEmpty());
        for (const QJsonValue &request : away) {
            const QJsonObject sent = request.toObject().value(QStringLiteral("headers")).toObject();
            QVERIFY2(!sent.contains(QStringLiteral("authorization")), qPrintable(request.toObject().value(QStringLiteral("path")).toString()));
            // A header of our own may hold a token: only plain ones go on to another origin.
            QVERIFY(!sent.contains(QStringLiteral("x-ciravo-check")));
            QCOMPARE(sent.value(QStringLiteral("user-agent")).toString(), QStringLiteral("Ciravo-Check"));
        }

        // A redirect within the same server keeps them on every request.
        ScriptedHttpServer home;
        const QByteArray clip = readAll(m_clips->tracks());
        home.onRequest([&](ScriptedHttpServer::Exchange &x) {
            // The Location is relative and resolves against this server's own address, so scheme,
            // host and port stay the same.
            if (x.request.target == "/Movies/moved.mkv")
                x.reply(302, "", "text/plain", {{"Location", "/Movies/here.mkv"}});
            else
                x.reply(200, clip, "video/x-matroska");
        });
        QCOMPARE(openAndPlay(m_container.get(), fileFor(home.baseUrl() + QStringLiteral("/Movies/moved.mkv")), headers), QString());
        // Shows that the redirect was followed; without it, the header checks could pass on the
        // first request alone.
        bool reachedTarget = false;
        for (const ScriptedHttpServer::Request &request : home.requests()) {
            QCOMPARE(request.header("Authorization"), QByteArray("Basic dXNlcjpzM2NyM3Q="));
            reachedTarget = reachedTarget || request.target == "/Movies/here.mkv";
        }
        QVERIFY(reachedTarget);
    }

    // The NAS's credentials never reach another origin (here the development back end on another
    // port), whatever request of the engine's a redirect answers: the first, later ranged ones
    // (a seek far ahead), or every one. The file plays from where it was sent, to the end.
    void credentialsNeverReachAnotherOrigin_data()
    {
        QTest::addColumn<QString>("redirected"); // which requests the NAS answers with a redirect
        QTest::newRow("every request") << "all";
        QTest::newRow("all but a one-byte check") << "unchecked";
        QTest::newRow("later ranged requests") << "later";
    }
    void credentialsNeverReachAnotherOrigin()
    {
        QFETCH(QString, redirected);
        const QMap<QString, QString> headers{{QStringLiteral("Authorization"), QStringLiteral("Basic dXNlcjpzM2NyM3Q=")},
                                             {QStringLiteral("Cookie"), QStringLiteral("nas_session=c00k1e")},
                                             {QStringLiteral("X-Auth-Token"), QStringLiteral("t0ken-7")}};
        const QByteArray clip = readAll(m_clips->tracks());
        const QByteArray away = rawAddress(QStringLiteral("tracks.mkv")).toUtf8();
        ScriptedHttpServer nas;
        nas.onRequest([&](ScriptedHttpServer::Exchange &x) {
            // Empty when the request has no Range header. value_or(0) below then treats it like a
            // request from the start of the file.
            const std::optional<qint64> from = rangeStart(x.request);
            const bool check = x.request.header("Range") == "bytes=0-0";
            // In "all" every request falls through to the redirect. In "unchecked" only bytes=0-0
            // is answered here, with the true total size, so the redirect shows up first on a real
            // read. In "later" requests from the start are served as well, and only those with a
            // start above 0 are redirected.
            if (redirected != QLatin1String("all") && check) {
                x.reply(206, clip.left(1), "video/x-matroska",
                        {{"Content-Range", "bytes 0-0/" + QByteArray::number(clip.size())}});
            } else if (redirected == QLatin1String("later") && from.value_or(0) == 0 && !check) {
                // The start of the file, and then nothing: what lies further on needs a request of its own.
                x.socket->write("HTTP/1.1 206 Partial\r\nContent-Type: video/x-matroska\r\nAccept-Ranges: bytes\r\n"
                                "Content-Range: bytes 0-" + QByteArray::number(clip.size() - 1) + '/'
                                + QByteArray::number(clip.size()) + "\r\nContent-Length: "
                                + QByteArray::number(clip.size()) + "\r\n\r\n" + clip.left(clip.size() / 3));
            } else {
                x.reply(302, "", "text/plain", {{"Location", away}});
            }
        });
        // The jump to 8.0 s asks for data beyond the opening; in "later" just the first third of
        // the clip's bytes was delivered, so it depends on a redirected request.
        QCOMPARE(openAndPlay(m_container.get(), fileFor(nas.baseUrl() + QStringLiteral("/Movies/tracks.mkv")), headers, 8.0),
                 QString());

        QVERIFY(!nas.requests().isEmpty());
        for (const ScriptedHttpServer::Request &request : nas.requests()) {
            // The NAS must keep getting its credentials on each request, so the engine cannot pass
            // this test by dropping them altogether.
            QCOMPARE(request.header("Authorization"), QByteArray("Basic dXNlcjpzM2NyM3Q="));
            QCOMPARE(request.header("Cookie"), QByteArray("nas_session=c00k1e"));
        }
        const QJsonArray elsewhere = m_server.requests(QStringLiteral("/"));
        QVERIFY(!elsewhere.isEmpty());
        bool ranged = false;
        for (const QJsonValue &request : elsewhere) {
            const QJsonObject sent = request.toObject().value(QStringLiteral("headers")).toObject();
            // The back end's log holds header names in lower case, so the names are looked up that
            // way.
            for (const QString name : {QStringLiteral("authorization"), QStringLiteral("cookie"), QStringLiteral("x-auth-token")})
                QVERIFY2(!sent.contains(name), qPrintable(name));
            ranged = ranged || !sent.value(QStringLiteral("range")).toString().startsWith(QStringLiteral("bytes=0-"));
        }
        if (redirected == QLatin1String("later"))
            QVERIFY2(ranged, "no request for a later part of the file went to the other origin");
    }

    // A redirect never leads the engine to a file of this computer, with credentials or without.
    void redirectsNeverReachLocalFiles_data()
    {
        QTest::addColumn<bool>("withCredentials");
        QTest::newRow("WebDAV address") << true;
        QTest::newRow("direct address") << false;
    }
    void redirectsNeverReachLocalFiles()
    {
        QFETCH(bool, withCredentials);
        const QMap<QString, QString> headers{{QStringLiteral("Authorization"), QStringLiteral("Basic dXNlcjpzM2NyM3Q=")}};
        // Points at a clip that exists and is playable, so nothing but the engine's refusal can
        // keep it from playing.
        const QByteArray local = QUrl::fromLocalFile(m_clips->plain()).toEncoded();
        ScriptedHttpServer nas;
        nas.onRequest([&](ScriptedHttpServer::Exchange &x) {
            // The one-byte check is answered as if a file of 1,000,000 bytes were there. The
            // redirect to the local file then comes with the reads that follow.
            if (x.request.header("Range") == "bytes=0-0")
                x.reply(206, "x", "video/mp4", {{"Content-Range", "bytes 0-0/1000000"}});
            else
                x.reply(302, "", "text/plain", {{"Location", local}});
        });
        const QString failure = openAndPlay(m_container.get(), fileFor(nas.baseUrl() + QStringLiteral("/Movies/plain.mp4")),
                                            withCredentials ? headers : QMap<QString, QString>());
        QVERIFY2(!failure.isEmpty(), "the local file played");
        // The NAS must have been asked, otherwise the failure would not be about the redirect.
        QVERIFY(!nas.requests().isEmpty());
    }

    // A playlist from the network may name network segments, never files of this computer.
    void remotePlaylistsStayRemote_data()
    {
        QTest::addColumn<QString>("playlistName");
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<bool>("plays");
        // A template with one 10 s segment. Each stream row puts its own marker in place of
        // %SEGMENT%, and the test function later replaces %REMOTE% or %LOCAL% with the real
        // address or path.
        const QByteArray hls = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:10.0,\n%SEGMENT%\n#EXT-X-ENDLIST\n";
        // replace() changes the array in place, so each row works on its own copy of hls. This is
        // the one row that must play: it shows that the template is valid and that the others fail
        // because of their segment.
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
        // Both calls edit the same array. A marker that the row does not contain is simply not
        // found, so device.m3u stays as it is.
        playlist.replace("%REMOTE%", rawAddress(QStringLiteral("segment.ts")).toUtf8()).replace("%LOCAL%", local.toUtf8());
        QFile file(m_mediaDir.filePath(playlistName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(playlist);
        file.close();
        // The name is passed separately because the path of the address ends in "raw"; the file's
        // name is only in the query.
        const QString failure = openAndPlay(m_container.get(), fileFor(rawAddress(playlistName), playlistName));
        // Covers both directions: a row that should play fails with the engine's text, and one
        // that should not fails with "it played".
        QVERIFY2(failure.isEmpty() == plays, qPrintable(failure.isEmpty() ? QStringLiteral("it played") : failure));
    }
};

QTEST_MAIN(PlayerSafetyTest)
#include "PlayerSafetyTest.moc"
