// The download transport against hand-scripted servers on 127.0.0.1: redirects hop by hop and
// where credentials may go, refused answers that never reach the file, where an answer lands in
// the file, the clock without a byte, cancellation, certificates and a full disk.

#include "core/net/CurlDownload.h"
#include "support/ScriptedHttpServer.h"
#include "support/SelfSignedTlsServer.h"
#include "support/TestAwait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>

using namespace std::chrono_literals;
using TestAwait::await;

namespace {

HttpFailure failureOf(const CurlDownload::Result &result)
{
    if (const auto *failure = std::get_if<HttpFailure>(&result.outcome))
        return *failure;
    return HttpFailure(HttpFailure::Kind::Cancelled, QStringLiteral("expected a failure, got a response"), nullptr);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One download into `path`, recording what the caller hears.
struct Download {
    explicit Download(const QString &url, const QString &path)
    {
        job.request = HttpRequest::make("GET", url);
        job.filePath = path;
        job.placement = [](const HttpResponse &) { return CurlDownload::Placement(qint64(0)); };
        job.onHead = [this](const HttpResponse &head, qint64 kept) { heads.append({head.statusCode, kept}); };
        job.onProgress = [this](qint64 bytes) { progress.append(bytes); };
        job.clocks = {2000ms, 0ms};
    }

    CurlDownload::Result run() { return await(CurlDownload::run(job)); }

    CurlDownload::Job job;
    QList<std::pair<int, qint64>> heads; // status and bytes kept of each accepted answer
    QList<qint64> progress;
};

// Answers every request with a head announcing `length` bytes and then sends `piece` every
// `everyMs` until `pieces` went (or forever when `pieces` is negative).
void trickle(ScriptedHttpServer &server, qint64 length, QByteArray piece, int everyMs, int pieces)
{
    server.onRequest([=](auto &x) {
        x.beginReply(200, length);
        auto *timer = new QTimer(x.socket);
        auto sent = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, socket = x.socket, piece, pieces, sent] {
            if (!socket || (pieces >= 0 && *sent >= pieces))
                return timer->stop();
            socket->write(piece);
            ++*sent;
        });
        timer->start(everyMs);
    });
}

} // namespace

class CurlDownloadTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString target() const { return m_dir.filePath(QStringLiteral("copy.part")); }

private Q_SLOTS:
    void init() { QFile::remove(target()); }

    // Relative and absolute redirects are followed hop by hop and only the last answer reaches the
    // file; a request that says no gets the redirect as a failure, and no file.
    void followsRedirectsHopByHop()
    {
        ScriptedHttpServer server;
        const QByteArray payload(3 * 1024 * 1024 + 7, 'p');
        QList<QByteArray> targets;
        server.onRequest([&](auto &x) {
            targets.append(x.request.target);
            if (x.request.target == "/a")
                x.reply(302, "moved away", "text/plain", {{"Location", "/b?x=1"}});
            else if (x.request.target == "/b?x=1")
                x.reply(307, "moved again", "text/plain", {{"Location", (server.baseUrl() + "/c").toUtf8()}});
            else
                x.reply(200, payload, "video/mp4");
        });
        Download download(server.baseUrl() + "/a", target());
        const CurlDownload::Result result = download.run();
        QVERIFY2(std::holds_alternative<HttpResponse>(result.outcome), qPrintable(failureOf(result).message));
        const HttpResponse &head = std::get<HttpResponse>(result.outcome);
        QCOMPARE(head.statusCode, 200);
        QCOMPARE(head.url.path(), QStringLiteral("/c"));
        QCOMPARE(head.header("content-type"), QByteArray("video/mp4"));
        QCOMPARE(targets, (QList<QByteArray>{"/a", "/b?x=1", "/c"}));
        for (const auto &seen : server.requests()) // the name hosts have always seen
            QCOMPARE(seen.header("User-Agent"), QByteArray("Mozilla/5.0"));
        QCOMPARE(download.heads, (QList<std::pair<int, qint64>>{{200, 0}}));
        QCOMPARE(result.bytesInFile, std::optional<qint64>(payload.size()));
        QVERIFY(contentsOf(target()) == payload);
        QVERIFY(!download.progress.isEmpty());
        QVERIFY(std::is_sorted(download.progress.cbegin(), download.progress.cend()));
        QVERIFY(download.progress.last() <= payload.size());

        QFile::remove(target());
        Download manual(server.baseUrl() + "/a", target());
        manual.job.request->followRedirects = false;
        const HttpFailure failure = failureOf(manual.run());
        QCOMPARE(failure.kind, HttpFailure::Kind::BadResponse);
        QCOMPARE(failure.statusCode(), std::optional<int>(302));
        QVERIFY(manual.heads.isEmpty());
        QVERIFY(!QFile::exists(target()));
    }

    void givesUpOnEndlessRedirects()
    {
        ScriptedHttpServer server;
        int requests = 0;
        server.onRequest([&](auto &x) {
            ++requests;
            x.reply(302, "", "text/plain", {{"Location", "/loop"}});
        });
        Download download(server.baseUrl() + "/loop", target());
        const HttpFailure failure = failureOf(download.run());
        QCOMPARE(failure.kind, HttpFailure::Kind::Connection);
        QCOMPARE(failure.message, QStringLiteral("Too many redirects"));
        QCOMPARE(requests, CurlDownload::kMaxRedirects + 1);
        QVERIFY(!QFile::exists(target()));
    }

    void refusesRedirectsOffTheWeb_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/x.mkv");
        QTest::newRow("local file") << QByteArray("file:///etc/passwd");
    }
    void refusesRedirectsOffTheWeb()
    {
        QFETCH(QByteArray, location);
        ScriptedHttpServer server;
        server.onRequest([&](auto &x) { x.reply(302, "", "text/plain", {{"Location", location}}); });
        Download download(server.baseUrl() + "/a", target());
        const HttpFailure failure = failureOf(download.run());
        QCOMPARE(failure.kind, HttpFailure::Kind::Connection);
        QVERIFY2(failure.message.startsWith(QStringLiteral("Refused a redirect to ")), qPrintable(failure.message));
        QVERIFY(!QFile::exists(target()));
    }

    // Credentials and every other header that is not plain go along on their own origin only: a
    // redirect within the server keeps them; one to another origin (here another port) is followed
    // without them, for the rest of the way, and a refusal there says why.
    void leavesCredentialsAtTheirOrigin_data()
    {
        QTest::addColumn<QString>("route"); // the hops after the first: "home" or "elsewhere"
        QTest::addColumn<int>("finalStatus");
        QTest::newRow("within the server") << "home" << 200;
        QTest::newRow("to another origin") << "elsewhere" << 200;
        QTest::newRow("to another origin and back") << "elsewhere,home" << 200;
        QTest::newRow("to another origin that refuses") << "elsewhere" << 401;
    }
    void leavesCredentialsAtTheirOrigin()
    {
        QFETCH(QString, route);
        QFETCH(int, finalStatus);
        const QStringList hops = route.split(QLatin1Char(','));
        ScriptedHttpServer home;
        ScriptedHttpServer elsewhere;
        int hop = 0;
        auto answer = [&](ScriptedHttpServer::Exchange &x) {
            if (hop < hops.size()) {
                ScriptedHttpServer &next = hops.at(hop++) == QLatin1String("home") ? home : elsewhere;
                x.reply(302, "", "text/plain", {{"Location", (next.baseUrl() + "/hop" + QString::number(hop)).toUtf8()}});
            } else {
                x.reply(finalStatus, "there", "video/mp4");
            }
        };
        home.onRequest(answer);
        elsewhere.onRequest(answer);

        Download download(home.baseUrl() + "/a", target());
        download.job.request->setHeader("Authorization", "Basic dXNlcjpzZWNyZXQteDk=");
        download.job.request->setHeader("Cookie", "sid=c00k1e");
        download.job.request->setHeader("X-Auth-Token", "t0ken");
        download.job.request->setHeader("Range", "bytes=0-");
        const CurlDownload::Result result = download.run();

        const bool leftHome = hops.contains(QStringLiteral("elsewhere"));
        for (const ScriptedHttpServer::Request &request : elsewhere.requests()) {
            for (const QByteArray name : {"Authorization", "Cookie", "X-Auth-Token"})
                QVERIFY2(!request.hasHeader(name), name.constData());
            QCOMPARE(request.header("Range"), QByteArray("bytes=0-"));
        }
        QCOMPARE(elsewhere.requests().isEmpty(), !leftHome);
        // Back home after another origin, they stay behind: that origin chose the address.
        for (qsizetype i = 0; i < home.requests().size(); ++i) {
            const bool first = i == 0;
            QCOMPARE(home.requests().at(i).header("Authorization"),
                     first || !leftHome ? QByteArray("Basic dXNlcjpzZWNyZXQteDk=") : QByteArray());
            QCOMPARE(home.requests().at(i).header("X-Auth-Token"), first || !leftHome ? QByteArray("t0ken") : QByteArray());
        }
        if (finalStatus == 200) {
            QVERIFY2(std::holds_alternative<HttpResponse>(result.outcome), qPrintable(failureOf(result).message));
            QCOMPARE(contentsOf(target()), QByteArray("there"));
        } else {
            const HttpFailure failure = failureOf(result);
            QCOMPARE(failure.kind, HttpFailure::Kind::BadResponse);
            QVERIFY2(failure.message.contains(QStringLiteral("after a redirect to another origin")), qPrintable(failure.message));
            QVERIFY(!QFile::exists(target()));
        }
    }

    // The body of a status the request does not accept never reaches the file.
    void aRefusedStatusWritesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
        QTest::newRow("204 when only 200 and 206 count") << 204;
    }
    void aRefusedStatusWritesNothing()
    {
        QFETCH(int, status);
        ScriptedHttpServer server;
        server.onRequest([&](auto &x) { x.reply(status, status == 204 ? "" : "<html>not the film</html>", "text/html"); });
        Download download(server.baseUrl() + "/film.mkv", target());
        download.job.request->validateStatus = [](int s) { return s == 200 || s == 206; };
        const CurlDownload::Result result = download.run();
        const HttpFailure failure = failureOf(result);
        QCOMPARE(failure.kind, HttpFailure::Kind::BadResponse);
        QCOMPARE(failure.statusCode(), std::optional<int>(status));
        QCOMPARE(failure.message, QStringLiteral("The server answered with status %1 (Scripted)").arg(status));
        QVERIFY(download.heads.isEmpty());
        QVERIFY(!result.bytesInFile);
        QVERIFY(!QFile::exists(target()));
    }

    // The placement decides where the body goes: after the bytes kept, from the top, or nowhere.
    void theAnswerLandsWhereThePlacementSays_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("placement"); // bytes to keep, or a refusal
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::newRow("continues after the kept bytes") << 206 << QVariant(qint64(5)) << QByteArray("HELLOworld");
        QTest::newRow("starts from the top") << 200 << QVariant(qint64(0)) << QByteArray("world");
        QTest::newRow("refused") << 206 << QVariant(QStringLiteral("another part")) << QByteArray("HELLO-stale-tail");
    }
    void theAnswerLandsWhereThePlacementSays()
    {
        QFETCH(int, status);
        QFETCH(QVariant, placement);
        QFETCH(QByteArray, fileAfter);
        {
            QFile file(target());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("HELLO-stale-tail") == 16);
        }
        ScriptedHttpServer server;
        server.onRequest([&](auto &x) { x.reply(status, "world", "video/mp4", {{"Content-Range", "bytes 5-9/10"}}); });
        Download download(server.baseUrl() + "/film.mkv", target());
        download.job.placement = [placement](const HttpResponse &head) {
            if (head.header("content-range") != "bytes 5-9/10")
                return CurlDownload::Placement(QStringLiteral("the head did not reach the placement"));
            return placement.typeId() == QMetaType::QString ? CurlDownload::Placement(placement.toString())
                                                             : CurlDownload::Placement(placement.toLongLong());
        };
        const CurlDownload::Result result = download.run();
        QCOMPARE(contentsOf(target()), fileAfter);
        if (placement.typeId() == QMetaType::QString) {
            const HttpFailure failure = failureOf(result);
            QCOMPARE(failure.kind, HttpFailure::Kind::Cancelled);
            QCOMPARE(failure.message, placement.toString());
            QVERIFY(download.heads.isEmpty());
        } else {
            QVERIFY2(std::holds_alternative<HttpResponse>(result.outcome), qPrintable(failureOf(result).message));
            QCOMPARE(download.heads, (QList<std::pair<int, qint64>>{{status, placement.toLongLong()}}));
            QCOMPARE(result.bytesInFile, std::optional<qint64>(fileAfter.size()));
        }
    }

    // The receive clock counts from the last byte, not an average: a server that trickles a byte
    // now and then keeps the transfer alive, one that stops fails it (keeping what came).
    void theClockRunsFromTheLastByte_data()
    {
        QTest::addColumn<int>("pieces"); // of 100 bytes, one every 400 ms, of the 8 announced
        QTest::addColumn<bool>("completes");
        QTest::newRow("trickling for 3 s") << 8 << true;
        QTest::newRow("stalled after the first piece") << 1 << false;
    }
    void theClockRunsFromTheLastByte()
    {
        QFETCH(int, pieces);
        QFETCH(bool, completes);
        ScriptedHttpServer server;
        trickle(server, 800, QByteArray(100, 't'), 400, pieces);
        Download download(server.baseUrl() + "/slow.mkv", target());
        download.job.clocks.idle = 1000ms;
        QElapsedTimer clock;
        clock.start();
        const CurlDownload::Result result = download.run();
        if (completes) {
            QVERIFY2(std::holds_alternative<HttpResponse>(result.outcome), qPrintable(failureOf(result).message));
            QCOMPARE(contentsOf(target()), QByteArray(800, 't'));
            QVERIFY(clock.elapsed() > 1000); // longer than the clock: it was restarted by every piece
            return;
        }
        const HttpFailure failure = failureOf(result);
        QCOMPARE(failure.kind, HttpFailure::Kind::ReceiveTimeout);
        QCOMPARE(failure.message, QStringLiteral("No data received for 1 s"));
        QCOMPARE(result.bytesInFile, std::optional<qint64>(100));
        QCOMPARE(contentsOf(target()), QByteArray(100, 't'));
    }

    // A server that takes the connection and never answers is the receive clock's too: the
    // connection stood, so it is no connect failure.
    void aServerThatNeverAnswersFailsOnTheReceiveClock()
    {
        ScriptedHttpServer server;
        server.setAnswering(false);
        Download download(server.baseUrl() + "/film.mkv", target());
        download.job.clocks.idle = 1000ms;
        const CurlDownload::Result result = download.run();
        const HttpFailure failure = failureOf(result);
        QCOMPARE(failure.kind, HttpFailure::Kind::ReceiveTimeout);
        QCOMPARE(server.connections(), 1);
        QVERIFY(!result.bytesInFile);
        QVERIFY(!QFile::exists(target()));
    }

    void cancellingStopsTheTransferWithTheReason()
    {
        ScriptedHttpServer server;
        trickle(server, 10 * 1024 * 1024, QByteArray(1000, 'c'), 50, -1);
        Download download(server.baseUrl() + "/endless.mkv", target());
        CancelToken cancel;
        download.job.cancel = cancel;
        download.job.onProgress = [&](qint64 bytes) {
            download.progress.append(bytes);
            cancel.cancel(QStringLiteral("disposed"));
        };
        const CurlDownload::Result result = download.run();
        const HttpFailure failure = failureOf(result);
        QCOMPARE(failure.kind, HttpFailure::Kind::Cancelled);
        QCOMPARE(failure.message, QStringLiteral("disposed"));
        QVERIFY(!download.progress.isEmpty());

        // A token cancelled before the start sends nothing.
        const qsizetype before = server.requests().size();
        Download late(server.baseUrl() + "/endless.mkv", target());
        late.job.cancel = cancel;
        QCOMPARE(failureOf(late.run()).message, QStringLiteral("disposed"));
        QCOMPARE(server.requests().size(), before);
    }

    void certificatesAreAlwaysVerified()
    {
        SelfSignedTlsServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        Download download(server.baseUrl() + "/film.mkv", target());
        const HttpFailure failure = failureOf(download.run());
        QCOMPARE(failure.kind, HttpFailure::Kind::BadCertificate);
        QVERIFY2(failure.message.startsWith(QStringLiteral("Certificate refused: ")), qPrintable(failure.message));
        QCOMPARE(server.served(), 0);
        QVERIFY(!QFile::exists(target()));
    }

    void aServerThatIsNotThereFailsAsAConnection()
    {
        Download download(QStringLiteral("http://127.0.0.1:1/film.mkv?key=do-not-log-this-key"), target());
        const HttpFailure failure = failureOf(download.run());
        QCOMPARE(failure.kind, HttpFailure::Kind::Connection);
        QCOMPARE(failure.message, QStringLiteral("Connection refused"));
    }

    // The system names the cause of a write that fails.
    void aFullDiskIsADiskFailure()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows has no device that is always full (Unix's /dev/full)");
#endif
        ScriptedHttpServer server;
        server.onRequest([](auto &x) { x.reply(200, QByteArray(256 * 1024, 'd'), "video/mp4"); });
        Download download(server.baseUrl() + "/film.mkv", QStringLiteral("/dev/full"));
        const CurlDownload::Result result = download.run();
        QCOMPARE(result.diskFailure, std::optional<QString>(QString::fromLocal8Bit(std::strerror(ENOSPC))));
        QVERIFY(std::holds_alternative<HttpFailure>(result.outcome));
    }
};

QTEST_GUILESS_MAIN(CurlDownloadTest)
#include "CurlDownloadTest.moc"
