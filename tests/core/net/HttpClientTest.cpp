// The HTTP client against a hand-scripted server on 127.0.0.1: time-outs, status handling,
// redirects, certificates and interceptors.

#include "core/net/HttpClient.h"
#include "support/ScriptedHttpServer.h"
#include "support/SelfSignedTlsServer.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;
using TestAwait::await;

namespace {

// Runs HttpClient over real loopback sockets: a case scripts one or more servers, sends requests,
// then compares what the caller got with what the server recorded. send is used where a response
// is expected, and fetch where the outcome may be a failure, which failureOf then unpacks. Servers
// and clients are local to each case, so no connection or record carries over to the next. A
// server's reply handler is set before the first request goes out, and its address is read from
// the running object because cases do not fix a port.
HttpClientOptions options(const QString &base, std::chrono::milliseconds connect = 2000ms,
                          std::chrono::milliseconds receive = 2000ms)
{
    HttpClientOptions o;
    o.baseUrl = base;
    o.connectTimeout = connect;
    o.receiveTimeout = receive;
    // X-Default is a marker: cases use it to see whether a client default is overridden by the
    // request or left behind on a redirect.
    o.defaultHeaders = {{"Content-Type", "application/json"}, {"X-Default", "d"}};
    return o;
}

// Unpacks a failure. A response is turned into a Cancelled failure, a kind that no case here
// expects, so an unexpected success shows up as a plain mismatch of kinds in the caller.
HttpFailure failureOf(HttpOutcome outcome)
{
    if (auto *failure = std::get_if<HttpFailure>(&outcome))
        return *failure;
    return HttpFailure(HttpFailure::Kind::Cancelled, QStringLiteral("expected a failure, got a response"), nullptr);
}

// Adds a tag to a header on the way out and counts failures on the way back.
class TaggingInterceptor : public HttpInterceptor {
public:
    explicit TaggingInterceptor(QByteArray tag)
        : m_tag(std::move(tag))
    {
    }
    QCoro::Task<> onRequest(HttpRequest &request) override
    {
        // Appends to the value already there, so the header records the order of the interceptors.
        // With tags a and b one pass gives "ab", and a second pass over the same object gives
        // "abab".
        request.setHeader("X-Trail", request.header("X-Trail") + m_tag);
        co_return;
    }
    QCoro::Task<HttpOutcome> onError(HttpFailure failure) override
    {
        // Only counts; the failure is handed back unchanged, so it stays unresolved for an
        // interceptor added later.
        ++errors;
        co_return failure;
    }
    int errors = 0;

private:
    QByteArray m_tag;
};

// Resolves a 503 by sending the same request object again once.
class RetryOnceInterceptor : public HttpInterceptor {
public:
    explicit RetryOnceInterceptor(HttpClient *client)
        : m_client(client)
    {
    }
    QCoro::Task<HttpOutcome> onError(HttpFailure failure) override
    {
        // A failure without a status compares unequal to 503 and is passed on before the request
        // pointer is touched. The flag ends the recursion: without it a server that keeps
        // answering 503 would nest one fetch inside another without end.
        if (failure.statusCode() != 503 || failure.request->flag("retried"))
            co_return failure;
        // Must come before the fetch, because the nested fetch passes through this interceptor
        // again and has to find the mark.
        failure.request->setFlag("retried", true);
        // Whatever the second attempt yields, response or failure, becomes the outcome of the
        // first.
        co_return co_await m_client->fetch(failure.request);
    }

private:
    // Not owned. It points back at the client the interceptor is added to, which must outlive any
    // onError call.
    HttpClient *m_client;
};

} // namespace

// Qt Test runs the private slots as cases, and a slot ending in _data supplies the rows for the
// slot of the same name. A failing QCOMPARE or QVERIFY returns from the slot at once, so later
// checks may rely on earlier ones, such as a status check before the body is read.
class HttpClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Checks the request as the server received it, not as it was built, so joining, encoding and
    // header merging are all covered.
    void sendsMethodPathQueryHeadersAndBody()
    {
        ScriptedHttpServer server;
        server.onRequest([](auto &x) { x.reply(200, R"({"ok":true})"); });
        HttpClient client(options(server.baseUrl() + "/api"));
        auto request = HttpRequest::make("POST", "/things");
        request->query = {{"q", "a b&c"}, {"lang", "vi"}};
        // Written in lower case on purpose: it has to replace the default X-Default, which only
        // works if names are matched without regard to case.
        request->setHeader("x-default", "overridden");
        request->setJsonBody(QJsonObject{{"n", 1}});
        const HttpResponse response = await(client.send(request));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.json().toObject().value("ok"), QJsonValue(true));

        const auto &seen = server.requests().at(0);
        QCOMPARE(seen.method, QByteArray("POST"));
        // The base path "/api" is kept in front of "/things". The space becomes %20 and the
        // ampersand inside the value %26; left bare, it would split "a b&c" into two parameters.
        QCOMPARE(seen.target, QByteArray("/api/things?q=a%20b%26c&lang=vi"));
        QCOMPARE(seen.header("X-Default"), QByteArray("overridden"));
        QCOMPARE(seen.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(seen.body, QByteArray(R"({"n":1})"));
    }

    void absoluteAddressesIgnoreTheBase()
    {
        ScriptedHttpServer server;
        server.onRequest([](auto &x) { x.reply(200, "{}"); });
        // The base names a different port and path, so a client that joined it with the absolute
        // address would not reach the server with the target "/elsewhere".
        HttpClient client(options("http://127.0.0.1:1/unused"));
        await(client.send(HttpRequest::make("GET", server.baseUrl() + "/elsewhere")));
        QCOMPARE(server.requests().at(0).target, QByteArray("/elsewhere"));
    }

    void statusOutsideTwoHundredIsABadResponseWithItsBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("400") << 400;
        QTest::newRow("401") << 401;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    // A bad status is reported as a failure that still carries the response, so a caller can read
    // the server's own error text.
    void statusOutsideTwoHundredIsABadResponseWithItsBody()
    {
        QFETCH(int, status);
        ScriptedHttpServer server;
        server.onRequest([status](auto &x) { x.reply(status, R"({"error":"nope"})"); });
        HttpClient client(options(server.baseUrl()));
        const HttpFailure failure = failureOf(await(client.fetch(HttpRequest::make("GET", "/x"))));
        QCOMPARE(failure.kind, HttpFailure::Kind::BadResponse);
        QCOMPARE(failure.statusCode(), std::optional<int>(status));
        QCOMPARE(failure.response->body, QByteArray(R"({"error":"nope"})"));
        // The number has to appear in the message as well, for example "404" in the 404 row.
        QVERIFY(failure.message.contains(QString::number(status)));
    }

    void redirectsAreFollowedUnlessTheRequestSaysNo()
    {
        ScriptedHttpServer server;
        // Only "/from" redirects, so the string "arrived" can only come from a second request to
        // "/to".
        server.onRequest([&server](auto &x) {
            if (x.request.target == "/from")
                x.reply(302, "", "text/plain", {{"Location", (server.baseUrl() + "/to").toUtf8()}});
            else
                x.reply(200, R"("arrived")");
        });
        HttpClient client(options(server.baseUrl()));
        QCOMPARE(await(client.send(HttpRequest::make("GET", "/from"))).json(), QJsonValue("arrived"));

        auto manual = HttpRequest::make("GET", "/from");
        manual->followRedirects = false;
        // With following switched off the 302 is itself the final answer. The accepted range is
        // widened to 200 to 399 so that send returns it instead of treating it as a failure.
        manual->validateStatus = [](int s) { return s >= 200 && s < 400; };
        const HttpResponse response = await(client.send(manual));
        QCOMPARE(response.statusCode, 302);
        QCOMPARE(response.header("location"), (server.baseUrl() + "/to").toUtf8());
    }

    // A server that points elsewhere (here a second port of 127.0.0.1, another origin) never
    // receives the session token, an Authorization header or a host cookie; the same origin still
    // does, and harmless headers follow everywhere.
    void credentialsNeverFollowARedirectToAnotherOrigin_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        // The method expected at the second server: 303 turns a POST into a GET, while 307 and 308
        // must repeat the method they were given.
        QTest::addColumn<QByteArray>("methodThere");
        QTest::newRow("302 GET") << 302 << QByteArray("GET") << QByteArray("GET");
        QTest::newRow("301 GET") << 301 << QByteArray("GET") << QByteArray("GET");
        QTest::newRow("303 POST becomes GET") << 303 << QByteArray("POST") << QByteArray("GET");
        QTest::newRow("307 POST stays POST") << 307 << QByteArray("POST") << QByteArray("POST");
        QTest::newRow("308 PROPFIND") << 308 << QByteArray("PROPFIND") << QByteArray("PROPFIND");
    }
    void credentialsNeverFollowARedirectToAnotherOrigin()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, methodThere);
        ScriptedHttpServer elsewhere;
        elsewhere.onRequest([](auto &x) { x.reply(200, R"("elsewhere")"); });
        ScriptedHttpServer home;
        // Makes two hops: "/hop" leads to "/out" by a relative address within the same origin, and
        // "/out" leads to the other server. One request thus shows both sides of the rule.
        home.onRequest([&](auto &x) {
            if (x.request.target == "/hop")
                x.reply(status, "", "text/plain", {{"Location", "/out"}});
            else if (x.request.target == "/out")
                x.reply(status, "", "text/plain", {{"Location", (elsewhere.baseUrl() + "/landed").toUtf8()}});
            else
                x.reply(200, "{}");
        });
        HttpClient client(options(home.baseUrl()));
        auto request = HttpRequest::make(method, "/hop");
        request->setHeader("Authorization", "Bearer " + TestTokens::validJwt("session-x9").toUtf8());
        request->setHeader("Cookie", "session_id=host-cookie-x9");
        request->setHeader("X-Captcha-Token", "captcha-x9");
        request->setHeader("User-Agent", "Ciravo-Test");
        request->setHeader("Range", "bytes=0-");
        const HttpResponse response = await(client.send(request));
        QCOMPARE(response.json(), QJsonValue("elsewhere"));
        // The response reports the address it finally came from, not the one first asked for.
        QCOMPARE(response.url.port(), int(elsewhere.port()));

        // These are "/hop" and "/out". The second was sent because of a redirect, so it proves
        // that a hop within the origin keeps the credentials.
        QCOMPARE(home.requests().size(), 2);
        for (const auto &seen : home.requests()) // the same origin: everything
            QVERIFY(seen.header("Authorization").startsWith("Bearer ") && seen.hasHeader("Cookie"));
        QCOMPARE(elsewhere.requests().size(), 1);
        const auto &there = elsewhere.requests().at(0);
        QCOMPARE(there.method, methodThere);
        // X-Default comes from the client's defaults and X-Captcha-Token is an application header,
        // so the rule has to cover more than the two well-known credential headers.
        for (const char *secret : {"Authorization", "Cookie", "X-Captcha-Token", "X-Default"})
            QVERIFY2(!there.hasHeader(secret), secret);
        QCOMPARE(there.header("User-Agent"), QByteArray("Ciravo-Test"));
        QCOMPARE(there.header("Range"), QByteArray("bytes=0-"));
    }

    // A cookie a server sets is not kept and handed on: not to another port of the same host
    // (another origin) after a redirect, nor to a later request.
    void serverCookiesAreNeverHandedOn()
    {
        ScriptedHttpServer elsewhere;
        elsewhere.onRequest([](auto &x) { x.reply(200, "{}"); });
        ScriptedHttpServer home;
        home.onRequest([&](auto &x) {
            x.reply(302, "", "text/plain",
                    {{"Set-Cookie", "nas_session=c00k1e-x9; Path=/"}, {"Location", (elsewhere.baseUrl() + "/landed").toUtf8()}});
        });
        HttpClient client(options(home.baseUrl()));
        await(client.send(HttpRequest::make("GET", "/hop")));
        // Goes to the second server directly, which checks a later request that involves no
        // redirect.
        await(client.send(HttpRequest::make("GET", elsewhere.baseUrl() + "/again")));
        await(client.send(HttpRequest::make("GET", "/hop")));
        // Two requests arrived through the redirects from "/hop" and one came directly as
        // "/again".
        QCOMPARE(elsewhere.requests().size(), 3);
        for (const auto &seen : elsewhere.requests())
            QVERIFY2(!seen.hasHeader("Cookie"), seen.target.constData());
        // Index 1 is the second "/hop", sent after the cookie had been set: even the server that
        // set it does not get it back.
        QVERIFY(!home.requests().at(1).hasHeader("Cookie"));
    }

    // An answer longer than the request takes fails as soon as that shows, whether its length is
    // announced or it simply keeps coming.
    void bodiesAreCapped_data()
    {
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("taken");
        // The first two rows pin the default cap between 1 MB and 9 MB without fixing its exact
        // value; the last two pin the boundary: 1000 bytes pass a cap of 1000, and 1001 do not.
        QTest::newRow("default cap, 9 MB") << HttpRequest::kDefaultMaxBodyBytes << 9 * 1024 * 1024 << false;
        QTest::newRow("default cap, 1 MB") << HttpRequest::kDefaultMaxBodyBytes << 1024 * 1024 << true;
        QTest::newRow("own cap, one byte over") << qint64(1000) << 1001 << false;
        QTest::newRow("own cap, exactly") << qint64(1000) << 1000 << true;
    }
    void bodiesAreCapped()
    {
        QFETCH(qint64, cap);
        QFETCH(int, length);
        QFETCH(bool, taken);
        ScriptedHttpServer server;
        server.onRequest([length](auto &x) { x.reply(200, QByteArray(length, 'a'), "text/plain"); });
        HttpClient client(options(server.baseUrl()));
        auto request = HttpRequest::make("GET", "/big");
        request->maxBodyBytes = cap;
        // Not const, so that the failing branch can move it into failureOf.
        HttpOutcome outcome = await(client.fetch(request));
        if (taken) {
            QVERIFY(std::holds_alternative<HttpResponse>(outcome));
            QCOMPARE(std::get<HttpResponse>(outcome).body.size(), length);
        } else {
            QCOMPARE(failureOf(std::move(outcome)).kind, HttpFailure::Kind::TooLarge);
        }
    }

    void badRedirectsFail_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::newRow("to a file") << QByteArray("file:///etc/passwd");
        // The handler answers each request with the same Location, so "/loop" leads to itself.
        QTest::newRow("endless") << QByteArray("/loop");
    }
    void badRedirectsFail()
    {
        QFETCH(QByteArray, location);
        ScriptedHttpServer server;
        server.onRequest([&](auto &x) { x.reply(302, "", "text/plain", {{"Location", location}}); });
        HttpClient client(options(server.baseUrl()));
        const HttpFailure failure = failureOf(await(client.fetch(HttpRequest::make("GET", "/loop"))));
        QCOMPARE(failure.kind, HttpFailure::Kind::Connection);
        // The loop has to be cut off by the client. The bound leaves room for the first request
        // and 20 followed redirects.
        QVERIFY(server.requests().size() <= 21);
    }

    // The connection does not stand within the connect time-out: a TLS handshake that the server
    // never answers.
    void connectTimeout()
    {
        ScriptedHttpServer server;
        // The server takes the TCP connection but sends nothing, so the TLS handshake stays open.
        server.setAnswering(false);
        // The two limits lie far apart so that the elapsed time shows which clock fired: 300 ms
        // for connecting, 5000 ms for receiving.
        HttpClient client(options(QString(), 300ms, 5000ms));
        QElapsedTimer clock;
        clock.start();
        const HttpFailure failure = failureOf(await(client.fetch(
            HttpRequest::make("GET", QStringLiteral("https://127.0.0.1:%1/x").arg(server.port())))));
        QCOMPARE(failure.kind, HttpFailure::Kind::ConnectTimeout);
        QVERIFY(!failure.response);
        // The lower bound leaves 50 ms for timer inaccuracy. The upper one allows for a slow
        // machine yet stays below the 5000 ms receive limit.
        QVERIFY2(clock.elapsed() >= 250 && clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(failure.message.contains("0.3 s"));
        // One connection was accepted, so TCP did connect, and the connect clock must therefore
        // run on through the handshake.
        QCOMPARE(server.connections(), 1);
    }

    // Once connected, the receive clock runs: a server that takes longer than the connect clock
    // over its answer (a NAS reading a large folder) is not unreachable; one that stays silent
    // fails on the receive clock.
    void afterConnectingTheReceiveClockRuns()
    {
        ScriptedHttpServer slow;
        slow.onRequest([](ScriptedHttpServer::Exchange &x) {
            // 900 ms is past the 300 ms connect limit but within the 2000 ms receive limit. The
            // exchange is captured by copy because the handler has returned by then, and the
            // socket as context drops the timer if the socket is destroyed first.
            QTimer::singleShot(900, x.socket, [x] { x.reply(200, "\"late\""); });
        });
        HttpClient client(options(QString(), 300ms, 2000ms));
        const HttpResponse late = await(client.send(HttpRequest::make("GET", slow.baseUrl() + "/x")));
        QCOMPARE(late.json(), QJsonValue("late"));

        ScriptedHttpServer silent;
        silent.setAnswering(false);
        // The receive limit is twice the connect limit, so failing at about 300 ms would break the
        // check on elapsed time below as well as the one on kind.
        HttpClient quick(options(QString(), 300ms, 600ms));
        QElapsedTimer clock;
        clock.start();
        const HttpFailure failure = failureOf(await(quick.fetch(HttpRequest::make("GET", silent.baseUrl() + "/x"))));
        QCOMPARE(failure.kind, HttpFailure::Kind::ReceiveTimeout);
        QVERIFY(failure.message.contains("0.6 s"));
        QVERIFY2(clock.elapsed() >= 550, qPrintable(QString::number(clock.elapsed())));
    }

    // The receive clock restarts with every piece of the answer: a slow but steady answer that
    // takes far longer than the time-out arrives whole, a stalled one fails.
    void receiveTimeoutCountsFromTheLastData()
    {
        ScriptedHttpServer server;
        // Keeps the timers alive after the handler returns; otherwise the last shared pointer
        // would go and delete the timer before its first tick.
        QList<std::shared_ptr<QTimer>> timers;
        server.onRequest([&timers](ScriptedHttpServer::Exchange &x) {
            const bool stall = x.request.target == "/stall";
            // Announces 12 bytes in both cases, so the stalled answer is recognisably incomplete
            // after its 3 bytes.
            x.beginReply(200, 12);
            auto timer = std::make_shared<QTimer>();
            auto sent = std::make_shared<int>(0);
            // Captures the bare timer pointer: the connection belongs to the timer, so a shared
            // pointer in here would keep the timer alive through itself and never free it.
            QObject::connect(timer.get(), &QTimer::timeout, [x, timer = timer.get(), sent, stall] {
                x.send(QByteArray::number(*sent % 10));
                // The steady answer takes 12 ticks of 120 ms, about 1440 ms, with each gap well
                // under the 400 ms limit. The stalled one stops after about 360 ms, and the
                // silence that follows has to trip the clock.
                if (++*sent == (stall ? 3 : 12))
                    timer->stop();
            });
            timer->start(120);
            timers.append(timer);
        });
        HttpClient client(options(server.baseUrl(), 2000ms, 400ms));

        QElapsedTimer clock;
        clock.start();
        const HttpResponse steady = await(client.send(HttpRequest::make("GET", "/steady")));
        // Each piece is the counter modulo 10, so twelve pieces give the digits 0 to 9 followed by
        // 0 and 1. A lost or reordered piece would show.
        QCOMPARE(steady.body, QByteArray("012345678901"));
        QVERIFY(clock.elapsed() > 1000); // far beyond the 400 ms receive time-out

        const HttpFailure failure = failureOf(await(client.fetch(HttpRequest::make("GET", "/stall"))));
        QCOMPARE(failure.kind, HttpFailure::Kind::ReceiveTimeout);
        QVERIFY(failure.message.contains("0.4 s"));
    }

    void totalTimeoutBoundsTheWholeExchange()
    {
        ScriptedHttpServer server;
        server.onRequest([](ScriptedHttpServer::Exchange &x) {
            // The answer comes at 2000 ms, and the connect and receive limits are 2000 ms too, so
            // only the total limit of 200 ms can end the request before the 1500 ms checked below.
            QTimer::singleShot(2000, x.socket, [x] { x.reply(200, "{}"); });
        });
        HttpClient client(options(server.baseUrl()));
        auto request = HttpRequest::make("GET", "/x");
        request->totalTimeout = 200ms;
        QElapsedTimer clock;
        clock.start();
        const HttpFailure failure = failureOf(await(client.fetch(request)));
        QCOMPARE(failure.kind, HttpFailure::Kind::TotalTimeout);
        QVERIFY(clock.elapsed() < 1500);
    }

    // Failure descriptions name the cause, never the address (whose query may hold a key).
    void failureMessagesDoNotCarryTheAddress()
    {
        // Relies on nothing listening on port 1, so the system refuses the connection at once.
        HttpClient client(options("http://127.0.0.1:1"));
        auto request = HttpRequest::make("GET", "/x");
        request->query = {{"key", "do-not-log-this-key"}};
        const HttpFailure failure = failureOf(await(client.fetch(request)));
        QCOMPARE(failure.kind, HttpFailure::Kind::Connection);
        // Compared in full, not by a part, so that an added host, port or query would fail the
        // case.
        QCOMPARE(failure.message, QStringLiteral("Connection refused"));
        // what() is a second text that could end up in a log, so it is checked separately from
        // message.
        QVERIFY(!QString::fromUtf8(failure.what()).contains("do-not-log"));
    }

    // The server's certificate is signed by itself, so no trusted authority vouches for it. The
    // client has to give up during the handshake, before the path or the headers are sent.
    void certificateErrorsAreNeverIgnored()
    {
        SelfSignedTlsServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        HttpClient client(options(server.baseUrl()));
        const HttpFailure failure = failureOf(await(client.fetch(HttpRequest::make("GET", "/secret"))));
        QCOMPARE(failure.kind, HttpFailure::Kind::BadCertificate);
        QVERIFY2(failure.message.startsWith("Certificate refused: "), qPrintable(failure.message));
        QCOMPARE(server.served(), 0); // the request itself never went out
    }

    void interceptorsRunInOrderAndMayResendTheSameRequest()
    {
        ScriptedHttpServer server;
        int calls = 0;
        // The counter is raised before the comparison: the first request gets 503 and later ones
        // 200.
        server.onRequest([&calls](auto &x) { x.reply(++calls == 1 ? 503 : 200, R"({"n":1})"); });
        HttpClient client(options(server.baseUrl()));
        // Held in a variable because its error count is read at the end.
        auto first = std::make_shared<TaggingInterceptor>("a");
        client.addInterceptor(first);
        client.addInterceptor(std::make_shared<TaggingInterceptor>("b"));
        // Added last, so the tagging interceptors see the 503 before this one resolves it; the
        // error count at the end depends on that order.
        client.addInterceptor(std::make_shared<RetryOnceInterceptor>(&client));

        auto request = HttpRequest::make("GET", "/flaky");
        const HttpResponse response = await(client.send(request));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(0).header("X-Trail"), QByteArray("ab"));
        // The re-sent object kept what the first pass wrote into it, and passed the steps again.
        QCOMPARE(server.requests().at(1).header("X-Trail"), QByteArray("abab"));
        // The mark is visible on the caller's own object, which shows that no copy was re-sent.
        QVERIFY(request->flag("retried"));
        // Just the 503 of the first pass was counted, since the second pass ended in a response.
        QCOMPARE(first->errors, 1);
    }
};

// Starts a QCoreApplication, which gives the sockets and timers an event loop without needing a
// display.
QTEST_GUILESS_MAIN(HttpClientTest)
#include "HttpClientTest.moc"
