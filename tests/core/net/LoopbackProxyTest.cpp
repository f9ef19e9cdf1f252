// The loopback proxy against hand-scripted servers on 127.0.0.1, asked as the media engine asks:
// ranges pass through, the published headers go to their origin only, redirects are followed by
// the proxy and never handed back, and what cannot be fetched answers an error.

#include "core/net/LoopbackProxy.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestAwait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace {

struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentRange;
    QByteArray location;
};

// Asks the proxy as a plain HTTP client would, without following anything.
Answer ask(const QString &address, const QByteArray &range = {})
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(address)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    QNetworkReply *reply = network.get(request);
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000))
        return {};
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                  reply->rawHeader("Content-Range"), reply->rawHeader("Location")};
    delete reply;
    return answer;
}

const HttpHeaders kCredentials{{"Authorization", "Basic bmFzOnB3"}, {"Cookie", "sid=c00k1e"}, {"X-Auth-Token", "t0k"}};

} // namespace

class LoopbackProxyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What the origin answers reaches the asker, the range it asked for included; the published
    // headers reach the origin with every request.
    void passesAnswersThrough()
    {
        const QByteArray body = QByteArray("0123456789").repeated(10000);
        ScriptedHttpServer origin;
        origin.onRequest([&](ScriptedHttpServer::Exchange &x) {
            if (x.request.header("Range") == "bytes=100-")
                x.reply(206, body.mid(100), "video/mp4",
                        {{"Content-Range", "bytes 100-" + QByteArray::number(body.size() - 1) + '/' + QByteArray::number(body.size())}});
            else
                x.reply(200, body, "video/mp4");
        });
        LoopbackProxy proxy;
        const std::optional<QString> address = proxy.publish(QUrl(origin.baseUrl() + "/films/a%20b.mkv?x=1"), kCredentials);
        QVERIFY(address);
        QVERIFY2(address->startsWith(QStringLiteral("http://127.0.0.1:")), qPrintable(*address));
        QVERIFY(!address->contains(QStringLiteral("c00k1e")) && !address->contains(QStringLiteral("bmFzOnB3")));

        const Answer whole = ask(*address);
        QCOMPARE(whole.status, 200);
        QVERIFY(whole.body == body);
        const Answer part = ask(*address, "bytes=100-");
        QCOMPARE(part.status, 206);
        QVERIFY(part.body == body.mid(100));
        QCOMPARE(part.contentRange, "bytes 100-99999/100000");

        QCOMPARE(origin.requests().size(), 2);
        for (const auto &request : origin.requests()) {
            QCOMPARE(request.target, QByteArray("/films/a%20b.mkv?x=1"));
            QCOMPARE(request.header("Authorization"), QByteArray("Basic bmFzOnB3"));
            QCOMPARE(request.header("X-Auth-Token"), QByteArray("t0k"));
        }
        QVERIFY(!origin.requests().at(0).hasHeader("Range"));

        proxy.withdraw(*address);
        QCOMPARE(ask(*address).status, 404);
    }

    // Redirects are the proxy's to follow: within the origin with the headers, to another one
    // without them, anywhere but the web never; the asker only ever sees the final answer.
    void followsRedirectsUnderTheOriginRule_data()
    {
        QTest::addColumn<QString>("to"); // "home", "elsewhere", or an address
        QTest::addColumn<int>("status");
        QTest::newRow("within the origin") << "home" << 200;
        QTest::newRow("to another origin") << "elsewhere" << 200;
        QTest::newRow("to a local file") << "file:///etc/passwd" << 502;
        QTest::newRow("to ftp") << "ftp://127.0.0.1/a.mkv" << 502;
    }
    void followsRedirectsUnderTheOriginRule()
    {
        QFETCH(QString, to);
        QFETCH(int, status);
        ScriptedHttpServer elsewhere;
        elsewhere.onRequest([](ScriptedHttpServer::Exchange &x) { x.reply(200, "there", "video/mp4"); });
        ScriptedHttpServer home;
        home.onRequest([&](ScriptedHttpServer::Exchange &x) {
            if (x.request.target == "/moved") {
                x.reply(200, "there", "video/mp4");
                return;
            }
            const QString location = to == QLatin1String("home")        ? QStringLiteral("/moved")
                : to == QLatin1String("elsewhere") ? elsewhere.baseUrl() + QStringLiteral("/moved")
                                                   : to;
            x.reply(302, "", "text/plain", {{"Location", location.toUtf8()}, {"Set-Cookie", "more=c00k1e2"}});
        });
        LoopbackProxy proxy;
        const std::optional<QString> address = proxy.publish(QUrl(home.baseUrl() + "/a.mkv"), kCredentials);
        QVERIFY(address);
        const Answer answer = ask(*address, "bytes=0-");
        QCOMPARE(answer.status, status);
        QVERIFY(answer.location.isEmpty());
        if (status == 200)
            QCOMPARE(answer.body, QByteArray("there"));
        for (const auto &request : home.requests())
            QCOMPARE(request.header("Authorization"), QByteArray("Basic bmFzOnB3"));
        QCOMPARE(elsewhere.requests().isEmpty(), to != QLatin1String("elsewhere"));
        for (const auto &request : elsewhere.requests()) {
            for (const QByteArray name : {"Authorization", "Cookie", "X-Auth-Token"})
                QVERIFY2(!request.hasHeader(name), name.constData());
            QCOMPARE(request.header("Range"), QByteArray("bytes=0-"));
        }
    }

    // Only web addresses are published.
    void publishesWebAddressesOnly()
    {
        LoopbackProxy proxy;
        QVERIFY(!proxy.publish(QUrl::fromLocalFile(QStringLiteral("/etc/passwd")), {}));
        QVERIFY(!proxy.publish(QUrl(QStringLiteral("ftp://127.0.0.1/a.mkv")), {}));
        QVERIFY(proxy.publish(QUrl(QStringLiteral("https://127.0.0.1/a.mkv")), {}));
    }
};

QTEST_MAIN(LoopbackProxyTest)
#include "LoopbackProxyTest.moc"
