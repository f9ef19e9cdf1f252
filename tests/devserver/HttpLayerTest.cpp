/*
 * Runs a real server process and checks how it treats malformed requests, crowds of connections
 * and faults switched on by the tests, and what it writes to its log. Requests that need exact
 * control over the bytes go through a QTcpSocket; the others use httpCall or httpJson with one
 * shared network manager. The tests share the process started by initTestCase, so faults are
 * cleared after each of them. Several tests end with a plain verifyDevice() request expecting 200,
 * which shows that the server outlived what came before.
 */
#include "TestPaths.h"
#include "HttpCall.h"
#include "support/DevServer.h"

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <algorithm>
#include <memory>
#include <vector>

#include <QtTest>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <cerrno>
#include <sys/socket.h>
#endif

namespace {

// Whether the server's end of a connection is still open as the system sees it: nothing to read yet,
// where a closed one reads its end. Qt's sockets are non-blocking already.
bool serverEndStillOpen(qintptr descriptor)
{
    // MSG_PEEK leaves the byte in the socket, so probing takes nothing away from Qt. An orderly
    // close makes recv return 0 and a reset gives a different error code, so neither counts as
    // open. A connection with bytes waiting does not count either, since recv then returns 1.
    char byte = 0;
#ifdef Q_OS_WIN
    return ::recv(SOCKET(descriptor), &byte, 1, MSG_PEEK) == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK;
#else
    return ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN;
#endif
}

} // namespace

// What every route shares: refusals of bad input, faults on demand, and the request log.
class HttpLayerTest : public QObject {
    Q_OBJECT

private:
    // One process serves the whole class, so what a test changes in it stays until something
    // undoes it.
    DevServerProcess m_server;
    // Shared between the tests, so a request may travel on a connection left open by an earlier
    // one; droppedConnectionGivesNoAnswer has to allow for that.
    QNetworkAccessManager m_nam;

    // Sends raw bytes and answers the status of the reply (0 when there is none).
    int rawStatus(const QByteArray &bytes)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(m_server.baseUrl()).port()));
        // -1 tells a failed connection apart from one that was accepted but gave no answer.
        if (!socket.waitForConnected(5000))
            return -1;
        socket.write(bytes);
        QByteArray received;
        // The 3000 ms apply to each wait, not to the whole exchange. Reading stops at the blank
        // line that ends the head, because the status line is enough.
        while (socket.waitForReadyRead(3000)) {
            received += socket.readAll();
            if (received.contains("\r\n\r\n"))
                break;
        }
        // The prefix is 9 characters long, so "HTTP/1.1 404 Not Found" gives "404" from mid(9, 3).
        return received.startsWith("HTTP/1.1 ") ? received.mid(9, 3).toInt() : 0;
    }
    QString log() const
    {
        // Opened anew on each call, so a caller that polls sees the lines added since.
        QFile file(m_server.dataDir() + QStringLiteral("/devserver.log"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }
    // A complete request that gets 200 when no fault is set, which makes it the usual check that
    // the server still answers.
    QUrl verifyDevice() const { return m_server.url(QStringLiteral("/backend/verify-device?app=ciravo&version=100&device_id=d")); }

private Q_SLOTS:
    // When this fails, Qt Test skips the test functions, so none of them runs without a server.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    // Qt Test calls this after each test function and each data row, also after a failed one, so a
    // fault left behind by an early return does not reach the next test.
    void cleanup()
    {
        m_server.clearFaults();
    }

    // Rows for badInputGetsAClearRefusal, which Qt Test pairs with this function by the _data
    // suffix. Each row is a whole request as raw bytes and the status it must get.
    void badInputGetsAClearRefusal_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown route") << QByteArray("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n") << 404;
        QTest::newRow("wrong method") << QByteArray("DELETE /backend/verify-device HTTP/1.1\r\nHost: x\r\n\r\n") << 405;
        QTest::newRow("dot-dot") << QByteArray("GET /images/w780/../../secret.key HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
        // The same climb as above with the dots escaped, in both lower and upper case hex.
        QTest::newRow("encoded dot-dot") << QByteArray("GET /images/w780/%2e%2e/%2E%2E/secret.key HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
        QTest::newRow("malformed request line") << QByteArray("HELLO\r\n\r\n") << 400;
        QTest::newRow("not a path") << QByteArray("GET http://elsewhere/ HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
        QTest::newRow("bad content length") << QByteArray("POST /backend/auth/check-email HTTP/1.1\r\nContent-Length: lots\r\n\r\n") << 400;
        // The chunked body is complete, ending with its zero-length chunk, so the expected 411 is
        // about the missing Content-Length and not about a broken body.
        QTest::newRow("chunked body") << QByteArray("POST /backend/auth/check-email HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << 411;
        // No body follows, so the 413 has to come from the announced length alone; a server
        // waiting for the 50000000 bytes would not give it.
        QTest::newRow("oversized body") << QByteArray("POST /backend/auth/check-email HTTP/1.1\r\nContent-Length: 50000000\r\n\r\n") << 413;
        // + binds tighter than <<, so the three pieces form one request cell with a header value
        // of 70000 bytes.
        QTest::newRow("huge head") << QByteArray("GET / HTTP/1.1\r\nX-Big: ") + QByteArray(70000, 'a') + "\r\n\r\n" << 431;
        // "{oops" is exactly the 5 bytes announced, so the body arrives whole and its syntax is
        // what gets refused.
        QTest::newRow("malformed JSON") << QByteArray("POST /backend/auth/check-email HTTP/1.1\r\nContent-Length: 5\r\n\r\n{oops") << 400;
        // Here the 2 bytes are valid JSON, but an array where the route needs an object.
        QTest::newRow("JSON that is not an object") << QByteArray("POST /backend/auth/check-email HTTP/1.1\r\nContent-Length: 2\r\n\r\n[]") << 400;
        QTest::newRow("admin path") << QByteArray("GET /__admin/faults/x/y HTTP/1.1\r\n\r\n") << 404;
    }

    // A request head trickled in a byte at a time is answered 408 once its deadline passes, however
    // often a byte comes; the server goes on serving.
    void aTrickledHeadMeetsItsDeadline()
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(m_server.baseUrl()).port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /backend/verify-device HTTP/1.1\r\nX-Slow: ");
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        // The blank line that would end the head is never sent. With one byte per round and up to
        // 300 ms between rounds, the head stays small, so the answer has to come from elapsed time
        // and not from a size limit. The 15000 ms bound ends the test if no answer comes.
        while (clock.elapsed() < 15000 && !received.contains("\r\n\r\n") && socket.state() == QTcpSocket::ConnectedState) {
            socket.write("a");
            socket.waitForReadyRead(300);
            received += socket.readAll();
        }
        QVERIFY2(received.startsWith("HTTP/1.1 408 "), received.left(60).constData());
        QCOMPARE(httpCall(m_nam, "GET", verifyDevice()).status, 200);
    }

    // Past the cap of open connections, those that wait between requests are closed first, so a
    // crowd that opens connections and never sends a request neither keeps a client out nor holds
    // more than the cap.
    void aCrowdOfSilentConnectionsKeepsNobodyOut()
    {
        // The test opens 40 groups of 25, so 1000 connections, nearly four times this number. If
        // the server's cap changes, this constant has to follow.
        constexpr int kMaxConnections = 256; // as the server caps them
        std::vector<std::unique_ptr<QTcpSocket>> crowd;
        // In groups, each taken in before the next comes, so that none waits in the system's queue
        // of connections not yet taken (this end counts those as open).
        for (int group = 0; group < 40; ++group) {
            for (int i = 0; i < 25; ++i) {
                crowd.push_back(std::make_unique<QTcpSocket>());
                crowd.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(m_server.baseUrl()).port()));
                QVERIFY(crowd.back()->waitForConnected(5000));
            }
            QTest::qWait(50);
        }
        // Asked while the crowd is still held open by this end, so the request needs a place of
        // its own among the 1000.
        QCOMPARE(httpCall(m_nam, "GET", verifyDevice()).status, 200);
        // Open as the system sees it: the server's end has not closed it (this end may not have
        // read that yet).
        const auto open = [&crowd] {
            // The descriptor is -1 once Qt has closed this end; such a socket is left out before
            // recv could be given an invalid descriptor.
            return std::count_if(crowd.cbegin(), crowd.cend(), [](const auto &s) {
                return s->socketDescriptor() >= 0 && serverEndStillOpen(s->socketDescriptor());
            });
        };
        // The server may need a moment to close the surplus, so the count is taken again until it
        // fits or 10 seconds pass.
        QTRY_VERIFY_WITH_TIMEOUT(open() <= kMaxConnections, 10000);
    }

    void badInputGetsAClearRefusal()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QCOMPARE(rawStatus(request), status);
        QCOMPARE(httpCall(m_nam, "GET", verifyDevice()).status, 200); // still serving
    }

    void oversizedUploadIsRefusedBeforeItIsRead()
    {
        // Unlike the "oversized body" row, which only announces its size, this sends a real body
        // of 6291456 bytes through Qt's stack. The client has to come away with the 413 and not
        // merely with a broken connection.
        const HttpResult r = httpCall(m_nam, "POST", m_server.url(QStringLiteral("/backend/auth/check-email")),
                                      QByteArray(6 * 1024 * 1024, 'x'), {{"Content-Type", "application/json"}});
        QCOMPARE(r.status, 413);
    }

    void garbageNeverStopsTheServer()
    {
        for (int i = 0; i < 20; ++i) {
            // Between 1 and 3000 bytes; the buffer can start uninitialized because the loop below
            // fills each byte with a value from 0 to 255.
            QByteArray noise(1 + QRandomGenerator::global()->bounded(3000), Qt::Uninitialized);
            for (char &c : noise)
                c = char(QRandomGenerator::global()->bounded(256));
            // The status is ignored, since random bytes have no predictable answer. The added
            // blank line ends the head, so the server has something to judge instead of waiting
            // for more.
            rawStatus(noise + "\r\n\r\n");
        }
        QCOMPARE(httpCall(m_nam, "GET", verifyDevice()).status, 200);
    }

    void keepAliveServesSeveralRequestsOnOneConnection()
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(m_server.baseUrl()).port()));
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray one = "GET /backend/verify-device?app=ciravo&version=100&device_id=a HTTP/1.1\r\nHost: x\r\n\r\n";
        socket.write(one + one); // pipelined
        QByteArray received;
        // Counting in the collected bytes, not in each piece, finds a status line that was split
        // between two reads. The two answers may also arrive in a single read.
        while (received.count("HTTP/1.1 200") < 2 && socket.waitForReadyRead(5000))
            received += socket.readAll();
        QCOMPARE(received.count("HTTP/1.1 200"), 2);
    }

    void slowRouteDoesNotHoldUpOthers()
    {
        m_server.addFault({{QStringLiteral("path"), QStringLiteral("/backend/verify-device")},
                           {QStringLiteral("delayMs"), 1500}});
        // This only starts the request; it moves forward inside the event loop that httpCall runs
        // for the fast one.
        QNetworkReply *slow = m_nam.get(QNetworkRequest(verifyDevice()));
        const HttpResult fast = httpCall(m_nam, "GET", m_server.url(QStringLiteral("/backend/servers")));
        QCOMPARE(fast.status, 200);
        // The fast answer must arrive within the 1500 ms delay. As the slow reply is still
        // unfinished here and no events run before the spy is set up, the spy cannot miss its
        // signal.
        QVERIFY(!slow->isFinished());
        QSignalSpy finished(slow, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        slow->deleteLater();
    }

    void failingRouteAnswersTheChosenStatusTheChosenNumberOfTimes()
    {
        // With times set to 2, the first two requests get 503 and the third is served normally.
        m_server.addFault({{QStringLiteral("path"), QStringLiteral("/backend/verify-device")},
                           {QStringLiteral("status"), 503},
                           {QStringLiteral("times"), 2}});
        QCOMPARE(httpCall(m_nam, "GET", verifyDevice()).status, 503);
        QCOMPARE(httpCall(m_nam, "GET", verifyDevice()).status, 503);
        QCOMPARE(httpCall(m_nam, "GET", verifyDevice()).status, 200);
    }

    void faultCanBeLimitedToAMethod()
    {
        // The GET falls under the same path and must pass, so the 500 for the POST shows that the
        // method narrows the fault. The path is also just the beginning of the routes it applies
        // to.
        m_server.addFault({{QStringLiteral("path"), QStringLiteral("/backend/")},
                           {QStringLiteral("method"), QStringLiteral("POST")},
                           {QStringLiteral("status"), 500}});
        QCOMPARE(httpCall(m_nam, "GET", verifyDevice()).status, 200);
        QCOMPARE(httpJson(m_nam, "POST", m_server.url(QStringLiteral("/backend/auth/check-email")),
                          {{QStringLiteral("email"), QStringLiteral("demo@ciravo.test")}}).status,
                 500);
    }

    void droppedConnectionGivesNoAnswer()
    {
        // For as long as it is on: the network stack re-sends a request once on its own when a
        // reused connection closes.
        const int fault = m_server.addFault({{QStringLiteral("path"), QStringLiteral("/backend/verify-device")},
                                             {QStringLiteral("drop"), true}});
        const HttpResult r = httpCall(m_nam, "GET", verifyDevice());
        // No status line arrived, so httpCall reports 0 and the failure shows in error alone.
        QCOMPARE(r.status, 0);
        QVERIFY(r.error != QNetworkReply::NoError);
        // Removed by the number addFault returned, so the last request shows that the route
        // recovers once the fault is off.
        QCOMPARE(m_server.admin("DELETE", QStringLiteral("/__admin/faults/%1").arg(fault)).status, 200);
        QCOMPARE(httpCall(m_nam, "GET", verifyDevice()).status, 200);
    }

    void downloadsCanBeSlowedAndCutOff()
    {
        const QUrl image = m_server.url(QStringLiteral("/images/original/quiet-harbor-backdrop.jpg"));
        // HEAD gives the full size without downloading the image, and it is asked before any fault
        // is set.
        const qint64 size = httpCall(m_nam, "HEAD", image).header("content-length").toLongLong();
        // Well above the 1000 bytes at which the next download is cut, so that the cut falls
        // inside the body.
        QVERIFY(size > 4000);
        // Limited to one request, so it is used up before the slowed download below.
        m_server.addFault({{QStringLiteral("path"), QStringLiteral("/images/")},
                           {QStringLiteral("dropAfterBytes"), 1000}, {QStringLiteral("times"), 1}});
        const HttpResult cut = httpCall(m_nam, "GET", image);
        QVERIFY(cut.error != QNetworkReply::NoError);
        QVERIFY(cut.body.size() <= 1000);

        // Twice the size per second makes the download last about half a second whatever the size:
        // 50000 bytes at 100000 per second take 500 ms. The check for 400 ms leaves some slack.
        m_server.addFault({{QStringLiteral("path"), QStringLiteral("/images/")},
                           {QStringLiteral("bytesPerSecond"), double(size) * 2}, {QStringLiteral("times"), 1}});
        const HttpResult slow = httpCall(m_nam, "GET", image);
        QCOMPARE(slow.status, 200);
        QCOMPARE(slow.body.size(), size);
        QVERIFY2(slow.elapsedMs >= 400, qPrintable(QString::number(slow.elapsedMs)));
    }

    void adminEndpointsExistOnlyInTestMode()
    {
        QCOMPARE(m_server.admin("GET", QStringLiteral("/__admin/faults")).status, 200);
        // Started without --test: the same request is an unknown route.
        QTemporaryDir data;
        // Declared after the temporary directory and so destroyed before it. If a check below
        // returns early, QProcess's destructor kills the program before its data directory is
        // removed.
        QProcess process;
        // Port 0 lets the system pick a free port, so this process cannot collide with the shared
        // one. The program prints its base URL as its first line of output, which is read below.
        process.start(QStringLiteral(CIRAVO_PROGRAM("ciravo-devserver")),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path()});
        QVERIFY(process.waitForReadyRead(20000));
        const QString base = QString::fromUtf8(process.readLine()).trimmed();
        QCOMPARE(httpCall(m_nam, "GET", QUrl(base + QStringLiteral("/__admin/faults"))).status, 404);
        QCOMPARE(httpCall(m_nam, "GET", QUrl(base + QStringLiteral("/__admin/last-otp?email=a@b.c"))).status, 404);
        process.terminate();
        QVERIFY(process.waitForFinished(5000));
    }

    void oneLogLinePerRequestAndNoSecrets()
    {
        const QString email = QStringLiteral("demo@ciravo.test");
        const QString password = QStringLiteral("demo-pass-123");
        // The API key travels in the URL, the password in the body and the ID token, later on, in
        // a header, so the checks below cover three ways a secret could reach the log.
        const HttpResult signIn = httpJson(
            m_nam, "POST",
            m_server.url(QStringLiteral("/identity/v1/accounts:signInWithPassword?key=") + m_server.settings().identityApiKey),
            {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}, {QStringLiteral("returnSecureToken"), true}});
        const QString idToken = signIn.json().value(QStringLiteral("idToken")).toString();
        const QString refreshToken = signIn.json().value(QStringLiteral("refreshToken")).toString();
        // An empty string is contained in any text, so without a token the checks on the log would
        // say nothing useful.
        QVERIFY(!idToken.isEmpty());
        httpCall(m_nam, "POST", m_server.url(QStringLiteral("/backend/auth/firebase-token")), {}, bearer(idToken));
        httpCall(m_nam, "GET", m_server.url(QStringLiteral("/backend/log-marker-route")));
        // Lines are written as requests end; ask once more so that the ones above are surely out.
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("/backend/log-marker-route")), 5000);
        // One snapshot for the checks that follow, so they judge the same content even if the
        // server goes on writing.
        const QString text = log();
        QCOMPARE(text.count(QLatin1String("[http] POST /identity/v1/accounts:signInWithPassword")), 1);
        QCOMPARE(text.count(QLatin1String("[http] GET /backend/log-marker-route -> 404")), 1);
        QVERIFY(!text.contains(password));
        QVERIFY(!text.contains(idToken));
        QVERIFY(!text.contains(refreshToken));
        QVERIFY(!text.contains(QLatin1String("Bearer")));
        QVERIFY(!text.contains(m_server.settings().identityApiKey));
        // The request log for tests keeps headers but not their secrets.
        const QJsonArray requests = m_server.requests(QStringLiteral("/backend/auth/firebase-token"));
        QVERIFY(!requests.isEmpty());
        // last() picks the newest recorded request for the route; its header names are looked up
        // in lower case, though bearer() sends "Authorization".
        QCOMPARE(requests.last().toObject().value(QStringLiteral("headers")).toObject().value(QStringLiteral("authorization")).toString(),
                 QStringLiteral("<redacted>"));
    }
};

// Runs the tests with a QCoreApplication, which gives the network classes their event loop without
// needing a display.
QTEST_GUILESS_MAIN(HttpLayerTest)
#include "HttpLayerTest.moc"
