// The source operations of the back-end client: catalogue codes, index servers, Google Drive and
// OneDrive, against the development back end (and a scripted server for answers it never gives).

#include "core/models/PostMeta.h"
#include "core/net/ApiClient.h"
#include "core/net/ApiExceptions.h"
#include "core/storage/TokenStorage.h"
#include "support/DevServer.h"
#include "support/ScriptedHttpServer.h"
#include "support/SessionTestSupport.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using TestAwait::await;
using TestAwait::failureOf;

namespace {

// Reads the name of each entry in the order received, so comparing the result with an expected
// list checks the order as well as the content. An entry that is not an object, or has no name,
// adds an empty string instead of being skipped, because the QJsonValue conversions fall back to
// defaults. The list therefore stays as long as the array.
QStringList namesOf(const QJsonArray &items)
{
    QStringList names;
    for (const QJsonValue &item : items)
        names << item.toObject().value("name").toString();
    return names;
}


} // namespace

// The tests share one pattern: call the client, wait for its value or its failure, then read the
// server's request log to see what was really sent. The development server runs for the whole
// class, while the profile is begun and ended around each test. Signing in is left to the test, so
// one that skips signIn() exercises the client without an account token. Answers the development
// server does not give come from a ScriptedHttpServer, reached through a container of its own or
// by passing its address to the call.
class ApiClientSourcesTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // api() and signIn() both go through the container held here, so tokens saved by signIn() are
    // the ones the client under test reads.
    BackendTestProfile m_profile;

    // Looked up on each call instead of being cached, so it follows the container the profile
    // holds at that moment.
    ApiClient *api() { return (*m_profile.container)->apiClient(); }
    // For "hn1" this gives the server's base address followed by /index/hn1, with no trailing
    // slash. serverListGivesEveryKeyAsText compares it character by character with the address the
    // back end lists, so the two forms have to agree.
    QString index(const QString &key) { return m_server.baseUrl() + "/index/" + key; }

    // Puts a demo session straight into the token storage instead of going through the client's
    // own sign-in calls. Both saves are awaited, so the tokens are stored before the test sends
    // its first request.
    void signIn()
    {
        const DemoSession s = DemoSession::signIn(m_server);
        m_profile.secrets.keep(s.idToken);
        m_profile.secrets.keep(s.refreshToken);
        await((*m_profile.container)->tokenStorage()->saveToken(s.idToken));
        await((*m_profile.container)->tokenStorage()->saveRefreshToken(s.refreshToken));
    }

    // A container whose back end (and every index server it names) is a scripted server.
    std::unique_ptr<TestContainer> scriptedContainer(const ScriptedHttpServer &scripted)
    {
        // Starts from the development server's settings and replaces the back end address alone,
        // so the other services keep their development addresses. Only the scripted server's
        // address is copied, not the server, so the server has to outlive the requests made
        // through the container. Callers declare it first, which makes it the last to be
        // destroyed.
        AppSettings settings = m_server.settings();
        settings.backendBaseUrl = scripted.baseUrl();
        return std::make_unique<TestContainer>(settings);
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so a server that cannot start is
    // reported once, with its own error text, and not as a failure in each test.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    // Qt Test calls this before each test function and, for data-driven tests, before each row, so
    // rows do not share a profile period.
    void init()
    {
        m_profile.begin(m_server);
    }

    // Runs even when a QVERIFY or QCOMPARE has left the test early, so the profile is ended after
    // a failed test too.
    void cleanup()
    {
        m_profile.end();
    }

    // Follows one code from the request to the parsed post, then checks in the log that the lookup
    // carried the account token.
    void codeResolvesToItsPost()
    {
        signIn();
        const PostMeta meta = await(api()->resolveCode("LRH02"));
        QCOMPARE(meta.server, QStringLiteral("hn1"));
        QCOMPARE(meta.linkPath, QStringLiteral("/Series/Long.Road.Home.S02.720p"));
        QCOMPARE(meta.title, std::optional<QString>("Long Road Home"));
        QCOMPARE(meta.genre, (QStringList{"Adventure", "Family"}));
        QVERIFY(carriesAuthorization(m_server.requests("/backend/meta/LRH02").at(0)));
    }

    void unknownCodeIsNotFound()
    {
        signIn();
        QVERIFY(failureOf<NotFoundException>(api()->resolveCode("NOPE404")));
        // Dots alone would step up the path: no request, no post.
        QVERIFY(failureOf<NotFoundException>(api()->resolveCode("..")));
        QVERIFY(failureOf<NotFoundException>(api()->resolveCode(".")));
        // The single entry is the lookup of NOPE404, which the back end really answered. Had
        // either dot code been sent, the count would be 2 or 3, even though the exception would
        // look the same to the caller.
        QCOMPARE(m_server.requests("/backend/").size(), 1);
    }

    // A code is one path segment whatever it holds: it cannot name another endpoint.
    void codeStaysInItsSegment_data()
    {
        QTest::addColumn<QString>("code");
        // The target is compared as raw bytes, still percent-encoded. A decoded path would hide
        // the difference between a slash inside the code and a slash that separates segments.
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("plain") << "QH2024" << QByteArray("/meta/QH2024");
        // The slash becomes %2F, so the two dots are merely the start of a longer segment and
        // cannot climb from /meta/ to /servers.
        QTest::newRow("slash and dots") << "../servers" << QByteArray("/meta/..%2Fservers");
        // Left as they are, ? would begin a query and # a fragment, which is not sent to a server
        // at all, so the back end would see the code "A" alone.
        QTest::newRow("query") << "A?x=1#y" << QByteArray("/meta/A%3Fx%3D1%23y");
        QTest::newRow("spaces and accents") << "Phim hay" << QByteArray("/meta/Phim%20hay");
    }
    void codeStaysInItsSegment()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, target);
        ScriptedHttpServer scripted;
        // A server and a link_path are enough to make a PostMeta, so parsing succeeds for each row
        // and the outcome depends on the address requested.
        scripted.onRequest([](auto &x) { x.reply(200, R"({"server":"s","link_path":"/a"})"); });
        const auto container = scriptedContainer(scripted);
        QCOMPARE(await((*container)->apiClient()->resolveCode(code)).linkPath, QStringLiteral("/a"));
        QCOMPARE(scripted.requests().at(0).target, target);
    }

    // The first three rows fail on the kind of the body, which the message names; a body that does
    // not parse gets a wording of its own. The last row is an object, so it passes that check and
    // fails later, when no post can be made from it. That message quotes the body.
    void postAnswerThatIsNotAnObject_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("array") << QByteArray("[1]") << "Unexpected response type: array";
        QTest::newRow("string") << QByteArray("\"QH2024\"") << "Unexpected response type: string";
        QTest::newRow("not JSON") << QByteArray("<html>") << "Unexpected response type: text that is not JSON";
        QTest::newRow("object of no known form") << QByteArray(R"({"title":"x"})")
                                                  << R"(Cannot parse PostMeta from: {"title":"x"})";
    }
    void postAnswerThatIsNotAnObject()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        ScriptedHttpServer scripted;
        scripted.onRequest([body](auto &x) { x.reply(200, body); });
        const auto container = scriptedContainer(scripted);
        const auto failure = failureOf<ApiException>((*container)->apiClient()->resolveCode("QH2024"));
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        // The HTTP exchange itself succeeded with 200, so the exception carries no status: the
        // fault lies in the content.
        QCOMPARE(failure->statusCode(), std::nullopt);
    }

    // No sign-in comes first, so the list has to be available without an account. The key "7"
    // looks like a number but is kept as text like the others.
    void serverListGivesEveryKeyAsText()
    {
        const ServerList servers = await(api()->getServers());
        QCOMPARE(servers.keys(), (QStringList{"7", "hn1", "sg2"}));
        QCOMPARE(servers.value("hn1"), index("hn1"));

        ScriptedHttpServer scripted;
        // In JSON \/ is an escaped slash, so the value read must be the plain address. The number
        // and the boolean check that a value of another type is turned into text and does not fail
        // the whole list.
        scripted.onRequest([](auto &x) { x.reply(200, R"({"a":"http:\/\/127.0.0.1:9/a/","n":12,"t":true})"); });
        const auto container = scriptedContainer(scripted);
        const ServerList odd = await((*container)->apiClient()->getServers());
        QCOMPARE(odd.value("a"), QStringLiteral("http://127.0.0.1:9/a/")); // no slash added or removed
        QCOMPARE(odd.value("n"), QStringLiteral("12"));
        QCOMPARE(odd.value("t"), QStringLiteral("true"));
    }

    // An index-server folder of 26 entries in pages of 20: the token leads to the rest, then none.
    void indexFolderPages()
    {
        const QString folder = "/Series/Long.Road.Home.S02.720p";
        // No token is passed for the first page. The 20 entries here and the 6 of the second page
        // make up the folder's 26.
        const IndexPage first = await(api()->listFilesPage(folder, index("hn1")));
        QCOMPARE(first.items.size(), 20);
        QVERIFY(first.nextSkipToken);
        const IndexPage second = await(api()->listFilesPage(folder, index("hn1"), first.nextSkipToken));
        QCOMPARE(second.items.size(), 6);
        QCOMPARE(second.nextSkipToken, std::nullopt);
        QCOMPARE(namesOf(second.items).last(), QStringLiteral("Long.Road.Home.S02E26.720p.HDTV.mp4"));

        // listFiles returns the first page alone: its names equal the first 20, not all 26. A
        // caller that needs the whole folder has to go through listFilesPage and its tokens.
        QCOMPARE(namesOf(await(api()->listFiles(folder, index("hn1")))), namesOf(first.items));

        const QJsonArray sent = m_server.requests("/index/hn1/api");
        // Two page requests and one from listFiles. If listFiles followed the token by itself,
        // there would be a fourth.
        QCOMPARE(sent.size(), 3);
        // The whole query is compared, so a first page that sent an empty $skiptoken beside the
        // path would fail here.
        QCOMPARE(sent.at(0).toObject().value("query").toObject(), (QJsonObject{{"path", folder}}));
        QVERIFY(sent.at(1).toObject().value("query").toObject().contains("$skiptoken")); // its value is not logged
    }

    // Index servers are the back end's: requests carry the account token and get its 401 handling.
    void indexServerCarriesTheAccountToken()
    {
        const QString folder = "/Premium/Glass.Orchard.2021";
        QVERIFY(failureOf<UnauthorizedException>(api()->listFiles(folder, index("sg2"))));
        signIn();
        QCOMPARE(namesOf(await(api()->listFiles(folder, index("sg2")))),
                 QStringList{"Glass.Orchard.2021.720p.WEBRip.mp4"});
        // The first entry dates from before the sign-in and the last from after it. Taking the two
        // ends keeps the test independent of how many requests the refused call made.
        const QJsonArray sent = m_server.requests("/index/sg2/api");
        QVERIFY(!carriesAuthorization(sent.first()));
        QVERIFY(carriesAuthorization(sent.last()));
    }

    // The account token goes to the back end and to the index servers it lists, nowhere else: an
    // address of another origin the back end never named (a file host) gets none, and its 401
    // starts no refresh.
    void theTokenGoesOnlyToTheBackEndAndTheIndexServersItLists()
    {
        signIn();
        ScriptedHttpServer listed;
        listed.onRequest([](auto &x) { x.reply(200, "{}"); });
        ScriptedHttpServer unlisted;
        // Only /refused is answered with 401; other targets succeed. One server can so show both
        // that no token is sent and that a refusal has no effect on the session.
        unlisted.onRequest([](auto &x) { x.reply(x.request.target == "/refused" ? 401 : 200, "{}"); });

        await(api()->send(HttpRequest::make("GET", listed.baseUrl() + "/idx/api"))); // not listed yet
        // Replaces the back end's server list with one that names the scripted server under "far",
        // on an origin different from the back end's.
        m_server.addFault({{"path", "/backend/servers"}, {"status", 200},
                           {"body", QJsonObject{{"far", listed.baseUrl() + "/idx"}, {"hn1", index("hn1")}}}});
        // Fetching the list is what makes the client recognise the new origin. It has to finish
        // before the next request, which would otherwise go out without a token like the one
        // before it.
        QCOMPARE(await(api()->getServers()).value("far"), listed.baseUrl() + "/idx");
        await(api()->send(HttpRequest::make("GET", listed.baseUrl() + "/idx/api")));
        await(api()->send(HttpRequest::make("GET", unlisted.baseUrl() + "/file.mkv")));
        // Empties the log so that the two zero counts at the end speak only of what followed the
        // refused request.
        m_server.clearRequests();
        QVERIFY(failureOf<ApiException>(api()->send(HttpRequest::make("GET", unlisted.baseUrl() + "/refused"))));

        QCOMPARE(listed.requests().size(), 2);
        // The same address was asked twice: entry 0 before the list named its origin, entry 1
        // after. The list is thus the only thing that changed between them.
        QVERIFY(!listed.requests().at(0).hasHeader("Authorization"));
        QVERIFY(listed.requests().at(1).header("Authorization").startsWith("Bearer "));
        QCOMPARE(unlisted.requests().size(), 2);
        for (const auto &request : unlisted.requests())
            QVERIFY(!request.hasHeader("Authorization"));
        // A refresh would show up under /securetoken, and a request for a new identity token under
        // /backend/auth. Neither may follow a 401 from a host that has nothing to do with the
        // account.
        QCOMPARE(m_server.requests("/securetoken").size(), 0);
        QCOMPARE(m_server.requests("/backend/auth").size(), 0);
    }

    void indexFailuresKeepTheirType()
    {
        QVERIFY(failureOf<NotFoundException>(api()->listFiles("/No/Such/Folder", index("hn1"))));
        // Added after the missing-folder lookup, so that one gets the index server's own 404 and
        // not this 503.
        m_server.addFault({{"path", "/index/hn1/api"}, {"status", 503}});
        const auto failure = failureOf<ApiException>(api()->listFilesPage("/Movies", index("hn1")));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), std::optional<int>(503));
    }

    void downloadAddressFromTheRedirect()
    {
        signIn();
        const QString url = await(api()->getDownloadUrl(
            "/Movies/Northern.Lights.2019/Northern.Lights.2019.1080p.BluRay.x264.mkv", index("hn1")));
        QVERIFY2(url.startsWith(m_server.baseUrl() + "/files/"), qPrintable(url));
        // This count has to be read before the call below, which itself requests an address under
        // /files/.
        QCOMPARE(m_server.requests("/files/").size(), 0); // the redirect is not followed
        // The address works.
        QCOMPARE(m_server.call("GET", url.mid(m_server.baseUrl().size())).status, 200);
        QVERIFY(carriesAuthorization(m_server.requests("/index/hn1/api/raw").at(0)));
    }

    // The other answer forms an index server may use, in their order of preference.
    void downloadAddressForms_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QByteArray>("body");
        // Three notations share this column. "@" stands for the scripted server's address, which
        // is not known when the rows are built; an empty text means the answer holds no address;
        // "!refused" means it holds one whose scheme is not allowed.
        QTest::addColumn<QString>("expected");
        QTest::newRow("location wins over body") << 302 << QByteArray("http://127.0.0.1:9/x.mkv")
                                                 << QByteArray(R"({"url":"http:\/\/127.0.0.1:9/y.mkv"})")
                                                 << "http://127.0.0.1:9/x.mkv";
        QTest::newRow("relative location") << 302 << QByteArray("/files/t/x.mkv") << QByteArray()
                                           << "@/files/t/x.mkv";
        // The line break at the end of the body must not become part of the address.
        QTest::newRow("text body") << 200 << QByteArray() << QByteArray("http://127.0.0.1:9/t.mkv\n")
                                   << "http://127.0.0.1:9/t.mkv";
        QTest::newRow("JSON string body") << 200 << QByteArray() << QByteArray("\"http://127.0.0.1:9/s.mkv\"")
                                          << "http://127.0.0.1:9/s.mkv";
        QTest::newRow("url of an object") << 200 << QByteArray() << QByteArray(R"({"url":"http:\/\/127.0.0.1:9/u.mkv"})")
                                          << "http://127.0.0.1:9/u.mkv";
        // An object without "url" counts as holding no address, the same result as an empty body.
        // Other members are not tried.
        QTest::newRow("object without url") << 200 << QByteArray() << QByteArray(R"({"link":"x"})") << QString();
        QTest::newRow("empty") << 200 << QByteArray() << QByteArray() << QString();
        // Anything but a web address is refused: a local file would be opened as this computer's.
        QTest::newRow("location of a local file") << 302 << QByteArray("file:///etc/passwd") << QByteArray() << "!refused";
        QTest::newRow("location of a local path") << 302 << QByteArray("file:/home/u/Videos/a.mkv") << QByteArray()
                                                  << "!refused";
        QTest::newRow("location on ftp") << 302 << QByteArray("ftp://127.0.0.1/x.mkv") << QByteArray() << "!refused";
        QTest::newRow("text body naming a local file") << 200 << QByteArray() << QByteArray("file:///etc/passwd\n")
                                                       << "!refused";
        QTest::newRow("url of an object naming a local file")
            << 200 << QByteArray() << QByteArray(R"({"url":"file:\/\/\/etc\/passwd"})") << "!refused";
    }
    void downloadAddressForms()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        ScriptedHttpServer scripted;
        // The row's values are captured by copy, so the handler does not depend on the test's
        // local variables, one of which is changed further down.
        scripted.onRequest([=](auto &x) {
            QList<std::pair<QByteArray, QByteArray>> headers;
            if (!location.isEmpty())
                headers.append({"Location", location});
            // The content type follows the first character of the body: objects and quoted strings
            // are sent as JSON, plain addresses and empty bodies as text.
            const bool json = body.startsWith('{') || body.startsWith('"');
            x.reply(status, body, json ? "application/json" : "text/plain", headers);
        });
        // The profile's ordinary client is enough here, because the index server's address is an
        // argument and the back end plays no part. The slash and the space in the path are there
        // for the encoding check at the end.
        auto task = api()->getDownloadUrl("/a/b c.mkv", scripted.baseUrl() + "/idx");
        if (expected.isEmpty() || expected == QLatin1String("!refused")) {
            const auto failure = failureOf<ApiException>(std::move(task));
            QVERIFY(failure);
            QCOMPARE(failure->message(), expected.isEmpty() ? QStringLiteral("No download URL in response")
                                                            : QStringLiteral("The download address is not an http or https address"));
        } else {
            // Only the relative row contains "@": "@/files/t/x.mkv" becomes the scripted server's
            // address followed by /files/t/x.mkv, which is what the client must make of a Location
            // without a host.
            expected.replace("@", scripted.baseUrl());
            QCOMPARE(await(std::move(task)), expected);
        }
        // Checked after both branches, so it holds for refused answers too. The slashes in the
        // path are encoded as %2F and the space as %20, not as a plus sign.
        QCOMPARE(scripted.requests().at(0).target, QByteArray("/idx/api/raw?path=%2Fa%2Fb%20c.mkv"));
    }

    void googleDriveFolder()
    {
        const QJsonArray files = await(api()->listGoogleDriveFiles("1TidewaterDemoFolderS01aaaaaaaaa",
                                                                   m_server.settings().googleApiKey));
        QCOMPARE(namesOf(files), (QStringList{".DS_Store", "cover.jpg.txt", "Specials", "Tidewater.S01E01.1080p.mkv",
                                              "Tidewater.S01E02.1080p.mkv", "Tidewater.S01E03.1080p.mkv",
                                              "Tidewater.S01E04.1080p.mkv"}));
        const QJsonObject specials = files.at(2).toObject();
        QCOMPARE(specials.value("mimeType").toString(), QStringLiteral("application/vnd.google-apps.folder"));
        // QJsonObject returns its keys sorted, so this comparison does not depend on the order in
        // which the server wrote them. The four keys match the four fields the request asks for.
        QCOMPARE(files.at(3).toObject().keys(), (QStringList{"id", "mimeType", "name", "size"}));

        const QJsonObject sent = m_server.requests("/gdrive/drive/v3/files").at(0).toObject();
        const QJsonObject query = sent.value("query").toObject();
        QCOMPARE(query.value("q").toString(), QStringLiteral("'1TidewaterDemoFolderS01aaaaaaaaa' in parents and trashed = false"));
        QCOMPARE(query.value("fields").toString(), QStringLiteral("files(id, name, size, mimeType)"));
        QCOMPARE(query.value("pageSize").toString(), QStringLiteral("1000"));
        // Only the presence of the key is checked; its value stays out of the comparison.
        QVERIFY(query.contains("key"));
        QVERIFY(!carriesAuthorization(sent));
    }

    // An id read from a stored path is quoted: it cannot close the string and add conditions.
    void googleDriveFolderIdCannotWidenTheQuery()
    {
        const auto failure = failureOf<ApiException>(
            api()->listGoogleDriveFiles("x' or name contains 'T", m_server.settings().googleApiKey));
        QVERIFY(failure); // the stand-in refuses an escaped quote it does not read
        // The request was sent even though the call failed, so the query can still be read from
        // the log.
        const QJsonObject query = m_server.requests("/gdrive/drive/v3/files").at(0).toObject().value("query").toObject();
        // Each quote in the id gets a backslash before it, so the entire id, its "or name
        // contains" included, stays inside one quoted string. The doubled backslashes are C++
        // escapes for a single one.
        QCOMPARE(query.value("q").toString(), QStringLiteral("'x\\' or name contains \\'T' in parents and trashed = false"));
    }

    void oneDriveShare()
    {
        // The sharing link is encoded with the URL-safe Base64 alphabet and without padding, so
        // the token holds no slash, plus or equals sign and can stand as one path segment.
        const QString token = "u!" + QString::fromLatin1(QByteArray("https://1drv.ms/f/s!AqDemoCopperValley01")
                                                            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        const QJsonArray root = await(api()->listOneDriveFiles(token));
        QCOMPARE(namesOf(root), (QStringList{"Bonus", "Copper.Valley.E01.mp4", "Copper.Valley.E02.mp4",
                                             "Copper.Valley.E03.mp4", "readme.txt"}));
        // The first root entry is the folder "Bonus". Passing its id switches the request from the
        // share's root/children to items/<id>/children, as the two logged paths show.
        const QString bonus = root.at(0).toObject().value("id").toString();
        QCOMPARE(namesOf(await(api()->listOneDriveFiles(token, bonus))), QStringList{"Copper.Valley.Bonus.mkv"});

        const QJsonArray sent = m_server.requests("/graph/v1.0/shares/");
        QCOMPARE(sent.at(0).toObject().value("path").toString(), "/graph/v1.0/shares/" + token + "/root/children");
        QCOMPARE(sent.at(1).toObject().value("path").toString(),
                 "/graph/v1.0/shares/" + token + "/items/" + bonus + "/children");
        QVERIFY(!carriesAuthorization(sent.at(0)));
    }

    // Drive answers of another shape list nothing; failures keep their type, a 401 included.
    void driveAnswersOfAnotherShapeAndFailures()
    {
        // The answer is a valid object, but its list is called "items" where the client expects
        // "files".
        m_server.addFault({{"path", "/gdrive/drive/v3/files"}, {"status", 200}, {"body", QJsonObject{{"items", QJsonArray{}}}}});
        QCOMPARE(await(api()->listGoogleDriveFiles("1TidewaterDemoFolderS01aaaaaaaaa", "k")).size(), 0);
        m_server.clearFaults();
        // Here the expected member exists but is a text and not an array, which also has to give
        // an empty list.
        m_server.addFault({{"path", "/graph/"}, {"status", 200}, {"body", QJsonObject{{"value", "nope"}}}});
        QCOMPARE(await(api()->listOneDriveFiles("u!x")).size(), 0);
        // A fault without a "times" limit keeps answering until it is cleared. Left in place, this
        // one would reply 200 to the lookup below, which needs the server's real not-found answer.
        m_server.clearFaults();

        QVERIFY(failureOf<NotFoundException>(api()->listOneDriveFiles("u!bm90LWEtc2hhcmU")));
        m_server.addFault({{"path", "/gdrive/"}, {"status", 401}});
        const auto failure = failureOf<ApiException>(api()->listGoogleDriveFiles("1TidewaterDemoFolderS01aaaaaaaaa", "k"));
        QVERIFY(failure);
        // The 401 reaches the caller as an ApiException that still holds its status, so it can be
        // told apart from the end of the account session.
        QCOMPARE(failure->statusCode(), std::optional<int>(401));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The .moc file has to be included
// after the class because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(ApiClientSourcesTest)
#include "ApiClientSourcesTest.moc"
