// The WebDAV folder lister against a real WebDAV server (rclone) on 127.0.0.1, with the account in
// a real Secret Service; hand-written answers for what a well-behaved server never sends.

#include "TestPaths.h"
#include "core/net/ApiExceptions.h"
#include "core/net/HttpClient.h"
#include "core/services/WebDavResolverService.h"
#include "core/storage/TokenStorage.h"
#include "support/ScriptedHttpServer.h"
#include "support/RecordNames.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"
#include "support/WebDavServer.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using TestAwait::await;
using TestAwait::failureOf;
using TestRecords::namesOf;

namespace {

// The name holds letters outside ASCII, so signing in to the real server works only if the header
// is built from UTF-8 bytes.
const QString kUser = QStringLiteral("nas-người");
// cleanup searches the whole log for this text, so it should stay unlike anything the log could
// hold by chance.
const QString kPassword = QStringLiteral("nas-pass-7Qz!");
// A folder name that an address would otherwise read as a fragment, a query and an escape.
#ifdef Q_OS_WIN
const QString kOddName = QStringLiteral("Tập #1 100% a+b");
#else
const QString kOddName = QStringLiteral("Tập #1 ?100% a+b");
#endif
// Written as the server knows it, without escapes. Turning it into an address is the service's
// task.
const QString kOddFolder = QStringLiteral("/Movies/") + kOddName;

// These texts are shown to the user, and the tests compare them in full, so a change of wording in
// the service has to be repeated here.
const QString kNotConfigured = QStringLiteral("Chưa cấu hình tài khoản WebDAV. Hãy vào Cài đặt để thiết lập.");
const QString kUnreachable =
    QStringLiteral("Không thể kết nối NAS. Vui lòng đảm bảo thiết bị đang cùng mạng với NAS.");
const QString kWrongCredentials = QStringLiteral("Sai tài khoản hoặc mật khẩu WebDAV.");

// Creates missing parent folders first. The content is a run of one letter, since the tests look
// at length alone; 0 bytes gives an empty file. A failed open is recorded as a test failure and
// ends this helper, not its caller.
void writeFile(const QString &path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'v'));
}

// The folder is a string literal set at build time and is joined to "/webdav/" by the compiler. A
// missing fixture stops the whole program, since no test could give a useful result from an empty
// document.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(CIRAVO_FIXTURES_DIR "/webdav/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A multistatus answer in rclone's form for the given (href, collection, length) entries.
QByteArray multistatus(const QList<std::tuple<QString, bool, QString>> &entries)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><D:multistatus xmlns:D=\"DAV:\">";
    // The href goes in exactly as given, with no XML escaping. Callers write percent escapes
    // themselves, and one test relies on this to place an entity reference in the text.
    for (const auto &[href, collection, length] : entries) {
        xml += "<D:response><D:href>" + href.toUtf8() + "</D:href><D:propstat><D:prop><D:resourcetype>";
        if (collection)
            xml += "<D:collection/>";
        xml += "</D:resourcetype>";
        // A null length, written {} in the tables, leaves the element out altogether, which is how
        // a missing size is tested.
        if (!length.isNull())
            xml += "<D:getcontentlength>" + length.toUtf8() + "</D:getcontentlength>";
        xml += "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
    }
    return xml + "</D:multistatus>";
}

} // namespace

// One real server and one folder tree serve all tests, so no test may change the files. The
// container and the log capture are new for each, so every test starts without a stored account.
class WebDavResolverServiceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Declared after the folder it serves, so it is destroyed first and the process has gone
    // before the files are removed.
    WebDavServerProcess m_dav;
    std::unique_ptr<TestContainer> m_container;
    std::unique_ptr<LogCapture> m_log;

    WebDavResolverService *service() { return (*m_container)->webdavResolverService(); }
    TokenStorage *storage() { return (*m_container)->tokenStorage(); }
    // Must come before the first listing of a test, because the service takes the server address
    // and the account from this storage.
    void storeAccount(const QString &serverUrl, const QString &user = kUser, const QString &password = kPassword)
    {
        await(storage()->saveWebDavCredentials(serverUrl, user, password));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        const QString r = m_root.path();
        // Upper and lower case are mixed on purpose: a plain byte order would put "B.mp4" before
        // "a.mkv" and "Zeta" before "alpha". The differing sizes show that a size belongs to its
        // own file.
        writeFile(r + "/Movies/a.mkv", 1234);
        writeFile(r + "/Movies/B.mp4", 10);
        writeFile(r + "/Movies/c.mov", 0);
        // From here on come entries the listing must drop or must not mistake: a text file, a
        // hidden video, a folder named like a video and the housekeeping folders. The videos
        // inside those folders make sure they are not empty.
        writeFile(r + "/Movies/notes.txt", 5);
        writeFile(r + "/Movies/.hidden.mkv", 5);
        writeFile(r + "/Movies/Phim hay/Tập 01.mkv", 7);
        writeFile(r + "/Movies/Season.1.mkv/e1.mkv", 7);
        writeFile(r + "/Movies/@Recycle/old.mkv", 7);
        writeFile(r + "/Movies/.@__thumb/t.mkv", 7);
        writeFile(r + "/Movies/.@upload_cache/u.mkv", 7);
        writeFile(r + "/Movies/.git/x.mkv", 7);
        writeFile(r + "/Movies/alpha/z.mp4", 7);
        writeFile(r + "/Movies/Zeta/z.mp4", 7);
        // (Windows' file names cannot hold a "?": there the server's folder is named without it.)
        writeFile(r + kOddFolder + "/Ảnh đẹp #2.m4v", 42);
        writeFile(r + "/Series/ep.ts", 3);
        // The server starts once the tree is complete, so it cannot answer from a half-written
        // folder.
        QVERIFY2(m_dav.start(r, kUser, kPassword), qPrintable(m_dav.errorString()));
    }

    void init()
    {
        // The capture starts before the container is made, so messages from its construction are
        // searched as well.
        m_log = std::make_unique<LogCapture>();
        m_container = std::make_unique<TestContainer>();
    }

    void cleanup()
    {
        // The container goes first so that what it logs while closing is still captured. The
        // checks then read the whole log, and the capture ends last. They run after every test,
        // including those that expect a failure.
        m_container.reset();
        QVERIFY2(!m_log->contains(kPassword), "the WebDAV password reached the log");
        QVERIFY2(!m_log->contains(QStringLiteral("Basic ")), "an Authorization header reached the log");
        m_log.reset();
    }

    void listsAFolderAsGroupsAndVideoFiles()
    {
        storeAccount(m_dav.baseUrl());
        // Taken before the request, as the lower bound for the time added that is checked below.
        const QDateTime before = QDateTime::currentDateTime();
        const WebDavFolder folder = await(service()->listFolder("/Movies"));

        // Sorted by lower-cased name; hidden, housekeeping and non-video entries left out; a folder
        // whose name ends like a video is still a folder.
        QCOMPARE(namesOf(folder.groups),
                 (QStringList{"alpha", "Phim hay", "Season.1.mkv", kOddName, "Zeta"}));
        QCOMPARE(namesOf(folder.files), (QStringList{"a.mkv", "B.mp4", "c.mov"}));

        // Position 1 follows from the sorting checked above: "alpha" comes before "phim hay".
        const MediaGroup &phim = folder.groups.at(1);
        QCOMPARE(phim.folderPath, QStringLiteral("webdav:/Movies/Phim hay"));
        QCOMPARE(phim.id, MediaGroup::idFromPath("webdav:/Movies/Phim hay"));
        // A group's server key is an empty text, while a file's is absent, as checked further
        // down. Both mean that no index server is involved.
        QCOMPARE(phim.serverKey, QString(""));
        QVERIFY(phim.genre.isEmpty() && phim.artist.isEmpty());
        QVERIFY(!phim.isMovie);
        QVERIFY(!phim.preloadedEpisodes);
        // The time added is the moment of listing and not the folder's date on the server. One
        // second of slack allows for rounding.
        QVERIFY(phim.addedAt >= before.addMSecs(-1000) && phim.addedAt <= QDateTime::currentDateTime());

        const MediaFile &a = folder.files.at(0);
        QCOMPARE(a.path, QStringLiteral("webdav:/Movies/a.mkv"));
        QCOMPARE(a.id, MediaGroup::idFromPath("webdav:/Movies/a.mkv"));
        QCOMPARE(a.size, qint64(1234));
        QCOMPARE(a.format, FileFormat::mkv);
        QCOMPARE(a.category, FileCategory::movie);
        QVERIFY(!a.serverKey);
        QVERIFY(a.isWebDav());
        QCOMPARE(folder.files.at(1).format, FileFormat::mp4);
        QCOMPARE(folder.files.at(2).format, FileFormat::mov);
        // An empty file is still listed; its size does not decide whether it counts as a video.
        QCOMPARE(folder.files.at(2).size, qint64(0));
    }

    // The group's path, without its scheme, lists that folder again: names with spaces, "#", "?",
    // "%", "+" and Vietnamese letters reach the server as themselves.
    void aGroupPathListsThatFolder()
    {
        storeAccount(m_dav.baseUrl());
        const WebDavFolder movies = await(service()->listFolder("/Movies"));
        // Position 3 is the odd name, after "alpha", "phim hay" and "season.1.mkv".
        const MediaGroup odd = movies.groups.at(3);
        QCOMPARE(odd.folderPath, QStringLiteral("webdav:") + kOddFolder);

        // listFolder takes a server path, so the caller cuts off the scheme. Nothing is decoded or
        // escaped on the way.
        const WebDavFolder inside = await(service()->listFolder(odd.folderPath.mid(QStringLiteral("webdav:").size())));
        QCOMPARE(namesOf(inside.files), QStringList{"Ảnh đẹp #2.m4v"});
        QVERIFY(inside.groups.isEmpty());
        QCOMPARE(inside.files.at(0).path, QStringLiteral("webdav:") + kOddFolder + QStringLiteral("/Ảnh đẹp #2.m4v"));
        // In this tree 42 bytes belong to this file alone, so the size also shows that the right
        // entry was read.
        QCOMPARE(inside.files.at(0).size, qint64(42));
        QCOMPARE(inside.files.at(0).format, FileFormat::m4v);
    }

    // A file's address and header fetch the file itself, whatever its name holds.
    void playInfoFetchesTheFile()
    {
        storeAccount(m_dav.baseUrl());
        const WebDavFolder folder = await(service()->listFolder(kOddFolder));
        // The file's path is passed with its scheme, just as the listing gave it.
        const WebDavPlayInfo info = await(service()->playInfo(folder.files.at(0).path));
        QVERIFY2(info.url.startsWith(m_dav.baseUrl() + "/Movies/"), qPrintable(info.url));
        QCOMPARE(info.headers.size(), 1);
        QCOMPARE(info.headers.at(0).first, QStringLiteral("Authorization"));
        // The header travels beside the address, so the address itself holds no user name or
        // password.
        QCOMPARE(info.headers.at(0).second, WebDavResolverService::_basicAuthHeader(kUser, kPassword));

        // A separate client with default options and nothing but the returned header: the address
        // and header must be enough for a player that knows nothing of the service.
        HttpClient client(HttpClientOptions{});
        auto request = HttpRequest::make("GET", info.url);
        request->setHeader("Authorization", info.headers.at(0).second.toUtf8());
        const HttpResponse response = await(client.send(request));
        QCOMPARE(response.body.size(), 42);

        // A bare server path works alike; without an account nothing is made.
        QCOMPARE(await(service()->playInfo("/Series/ep.ts")).url, m_dav.baseUrl() + "/Series/ep.ts");
        // The account is deleted after two successful calls. The failure that follows shows that
        // it is read for each call and not remembered by the service.
        await(storage()->deleteWebDavCredentials());
        const auto failure = failureOf<ApiException>(service()->playInfo("webdav:/Series/ep.ts"));
        QVERIFY(failure);
        QCOMPARE(failure->message(), kNotConfigured);
    }

    void theRootIsListedWithAnEmptyPathOrSlash()
    {
        storeAccount(m_dav.baseUrl());
        // A null text and a slash must give the same result, so a caller may use either for the
        // top folder.
        for (const QString &path : {QString(), QStringLiteral("/")}) {
            const WebDavFolder root = await(service()->listFolder(path));
            // The root's own entry is part of the server's answer and must not appear as a group.
            QCOMPARE(namesOf(root.groups), (QStringList{"Movies", "Series"}));
            QCOMPARE(root.groups.at(0).folderPath, QStringLiteral("webdav:/Movies"));
            QVERIFY(root.files.isEmpty());
        }
    }

    void aTrailingSlashStillLeavesOutTheFolderItself()
    {
        storeAccount(m_dav.baseUrl());
        // The server lists the folder itself as well. It has to be recognised whether or not the
        // request ended in a slash, and the file's path must not get a doubled one.
        const WebDavFolder series = await(service()->listFolder("/Series/"));
        QVERIFY(series.groups.isEmpty());
        QCOMPARE(namesOf(series.files), QStringList{"ep.ts"});
        QCOMPARE(series.files.at(0).path, QStringLiteral("webdav:/Series/ep.ts"));
    }

    void aWrongPasswordIsRefused()
    {
        storeAccount(m_dav.baseUrl(), kUser, QStringLiteral("not-the-password"));
        const auto failure = failureOf<ApiException>(service()->listFolder("/Movies"));
        QVERIFY(failure);
        // The status is kept beside the translated message, so callers can tell a refused sign-in
        // from other failures.
        QCOMPARE(failure->statusCode(), std::optional<int>(401));
        QCOMPARE(failure->message(), kWrongCredentials);
    }

    void withoutAnAccountNothingIsSent()
    {
        ScriptedHttpServer server;
        server.onRequest([](ScriptedHttpServer::Exchange &x) { x.reply(207, multistatus({})); });
        const auto failure = failureOf<ApiException>(service()->listFolder("/"));
        QVERIFY(failure);
        // There is no status code, because the failure is raised before any answer exists.
        QCOMPARE(failure->statusCode(), std::nullopt);
        QCOMPARE(failure->message(), kNotConfigured);
        QCOMPARE(server.connections(), 0);
    }

    void aMissingFolderIsTheServersError()
    {
        storeAccount(m_dav.baseUrl());
        const auto failure = failureOf<ApiException>(service()->listFolder("/Nowhere"));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), std::optional<int>(404));
        // A missing folder has no message of its own: the number is placed in the general text for
        // server errors.
        QCOMPARE(failure->message(), QStringLiteral("NAS trả về lỗi (404)."));
    }

    void aServerWithoutAccountsListsForAnyAccount()
    {
        WebDavServerProcess open;
        QVERIFY2(open.start(m_root.path()), qPrintable(open.errorString()));
        // The server ignores the account, but the service still needs one stored, or it would stop
        // as not configured.
        storeAccount(open.baseUrl(), "anyone", "anything");
        const WebDavFolder series = await(service()->listFolder("/Series"));
        QCOMPARE(namesOf(series.files), QStringList{"ep.ts"});
    }

    void anUnreachableServerSaysSo()
    {
        // A port that was free a moment ago: nothing listens there.
        QTcpServer probe;
        // Port 0 lets the system choose a free port. It is read and then closed before the service
        // gets to use it.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        storeAccount(QStringLiteral("http://127.0.0.1:%1").arg(port));
        const auto failure = failureOf<ApiException>(service()->listFolder("/Movies"));
        QVERIFY(failure);
        // No status code sets a failed connection apart from a server that answered with an error.
        QCOMPARE(failure->statusCode(), std::nullopt);
        QCOMPARE(failure->message(), kUnreachable);
    }

    // What goes on the wire: one PROPFIND with the Basic header, depth 1, no body.
    void theRequestCarriesBasicAuthorisationAndDepthOne()
    {
        ScriptedHttpServer server;
        // An empty listing is enough here, because the test reads what was sent and not what came
        // back.
        server.onRequest([](ScriptedHttpServer::Exchange &x) { x.reply(207, multistatus({}), "application/xml"); });
        storeAccount(server.baseUrl());

        await(service()->listFolder(""));
        await(service()->listFolder("/Phim hay/Tập #1"));
        QCOMPARE(server.requests().size(), 2);
        const ScriptedHttpServer::Request &root = server.requests().at(0);
        QCOMPARE(root.method, QByteArray("PROPFIND"));
        QCOMPARE(root.target, QByteArray("/"));
        // The expected value is built here from its parts and not with _basicAuthHeader, so a
        // mistake in that helper would show.
        QCOMPARE(root.header("Authorization"),
                 "Basic " + (kUser + ":" + kPassword).toUtf8().toBase64());
        QCOMPARE(root.header("Depth"), QByteArray("1"));
        QCOMPARE(root.header("Content-Type"), QByteArray("application/xml"));
        QVERIFY(root.body.isEmpty());
        // Each part of the path is escaped as UTF-8 and the slashes between them stay: the space
        // becomes %20, "ậ" the three bytes E1 BA AD, and "#" becomes %23.
        QCOMPARE(server.requests().at(1).target, QByteArray("/Phim%20hay/T%E1%BA%ADp%20%231"));
    }

    void answersOtherThanMultistatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<int>>("code");
        QTest::addColumn<QString>("message");
        // A perfectly good listing, sent with status 200 in the first row: the status alone
        // decides, and the body is not even considered.
        const QByteArray listing = multistatus({{"/a.mkv", false, "5"}});
        QTest::newRow("200 instead of 207") << 200 << listing << std::optional<int>(200)
                                            << QStringLiteral("NAS trả về lỗi (200).");
        QTest::newRow("403") << 403 << QByteArray("{}") << std::optional<int>(403) << QStringLiteral("NAS trả về lỗi (403).");
        QTest::newRow("405") << 405 << QByteArray() << std::optional<int>(405) << QStringLiteral("NAS trả về lỗi (405).");
        QTest::newRow("redirect is not followed")
            << 301 << QByteArray() << std::optional<int>(301) << QStringLiteral("NAS trả về lỗi (301).");
        QTest::newRow("401 from a proxy") << 401 << QByteArray("no") << std::optional<int>(401) << kWrongCredentials;
        // From here on the message is the HTTP client's own. Answers from 500 upwards fail inside
        // the client, while the ones above reach the service, which words the error itself.
        QTest::newRow("500: the client's own description")
            << 500 << QByteArray("boom") << std::optional<int>(500)
            << QStringLiteral("The server answered with status 500 (Scripted)");
        QTest::newRow("503") << 503 << QByteArray() << std::optional<int>(503)
                             << QStringLiteral("The server answered with status 503 (Scripted)");
    }

    void answersOtherThanMultistatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<int>, code);
        QFETCH(QString, message);
        ScriptedHttpServer server;
        server.onRequest([&](ScriptedHttpServer::Exchange &x) {
            // The Location header goes out with every status. It matters for the 301, where
            // following it would end in a connection failure instead of the expected status.
            x.reply(status, body, "application/xml", {{"Location", "http://127.0.0.1:1/elsewhere"}});
        });
        storeAccount(server.baseUrl());
        const auto failure = failureOf<ApiException>(service()->listFolder("/"));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), code);
        QCOMPARE(failure->message(), message);
        // One request for each of these answers, so none of them is tried again or followed
        // elsewhere.
        QCOMPARE(server.requests().size(), 1);
    }

    void anEmptyMultistatusIsAnEmptyFolder()
    {
        ScriptedHttpServer server;
        // The body has no bytes at all, unlike multistatus({}), which is a document without
        // entries. It is taken as an empty folder before the XML reader could refuse it.
        server.onRequest([](ScriptedHttpServer::Exchange &x) { x.reply(207, QByteArray()); });
        storeAccount(server.baseUrl());
        const WebDavFolder folder = await(service()->listFolder("/Movies"));
        QVERIFY(folder.files.isEmpty());
        QVERIFY(folder.groups.isEmpty());
    }

    // An answer the XML reader refuses reaches the user as the server's failure, never as the
    // reader's own words; the log names the cause for developers.
    void unreadableAnswersAreTheServersError_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The href is complete when the text breaks off. The listing still fails as a whole, since
        // a partial one would look like a folder with files missing.
        QTest::newRow("cut off") << QByteArray("<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/a.mkv</D:href>");
        QTest::newRow("prefix never declared")
            << QByteArray("<D:multistatus><D:response><D:href>/a.mkv</D:href></D:response></D:multistatus>");
        // The outer element is never closed, so this fails as XML and not for holding the wrong
        // elements.
        QTest::newRow("not XML at all") << QByteArray("<html><body>Login</body>");
        QTest::newRow("two roots") << QByteArray("<a/><b/>");
        // WebDAV answers never declare a document type; its entities could grow without bound.
        const QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE D:multistatus ["
                                  "<!ENTITY a \"aaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                  "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>";
        // Each entity repeats the one before it eight times: a is 16 letters, b is 128 and c is
        // 1024, so a few more levels would fill the memory. The helper's own XML declaration is
        // cut off because one may stand only at the very start, where the document type's text
        // already has it.
        QTest::newRow("a document type whose entities grow")
            << laughs + multistatus({{"/&c;.mkv", false, "5"}}).mid(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").size());
        // No entity is used or even declared here, so the document type alone is the reason for
        // refusing.
        QTest::newRow("a document type, no entity used")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE D:multistatus>")
                   + multistatus({{"/a.mkv", false, "5"}}).mid(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").size());
    }

    void unreadableAnswersAreTheServersError()
    {
        QFETCH(QByteArray, body);
        ScriptedHttpServer server;
        server.onRequest([&](ScriptedHttpServer::Exchange &x) { x.reply(207, body, "application/xml"); });
        storeAccount(server.baseUrl());
        const auto failure = failureOf<ApiException>(service()->listFolder("/"));
        QVERIFY(failure);
        // The status stays 207, the one the server really sent, although the call fails.
        QCOMPARE(failure->statusCode(), std::optional<int>(207));
        QCOMPARE(failure->message(), QStringLiteral("NAS trả về lỗi (207)."));
        QVERIFY(m_log->contains(QStringLiteral("answered XML that cannot be read")));
    }

    // A server mounted under a base path reports hrefs that hold the base: the root lists the
    // base's entries (not the base itself), and paths lead back to the same files, base not doubled.
    void aServerUnderABasePath()
    {
        // A second server over the same files, so the results can be compared with those of the
        // server without a base path.
        WebDavServerProcess mounted;
        QVERIFY2(mounted.start(m_root.path(), kUser, kPassword, "/dav"), qPrintable(mounted.errorString()));
        QVERIFY(mounted.baseUrl().endsWith("/dav"));
        storeAccount(mounted.baseUrl());

        for (const QString &path : {QString(), QStringLiteral("/")}) {
            const WebDavFolder root = await(service()->listFolder(path));
            QCOMPARE(namesOf(root.groups), (QStringList{"Movies", "Series"}));
            QVERIFY(root.files.isEmpty());
        }
        const WebDavFolder root = await(service()->listFolder(""));
        const MediaGroup &series = root.groups.at(1);
        // The path comes from the server's href and so includes "/dav". The stored server address
        // ends in "/dav" too, and the two must not be added together.
        QCOMPARE(series.folderPath, QStringLiteral("webdav:/dav/Series"));

        // Passing the group's path back shows that the base is recognised at its start and not put
        // in front again.
        const WebDavFolder inside = await(service()->listFolder(series.folderPath.mid(QStringLiteral("webdav:").size())));
        QVERIFY(inside.groups.isEmpty());
        QCOMPARE(namesOf(inside.files), QStringList{"ep.ts"});

        // This has the base, the odd characters and a final slash all at once.
        const WebDavFolder odd = await(service()->listFolder(QStringLiteral("/dav") + kOddFolder + QStringLiteral("/")));
        QCOMPARE(namesOf(odd.files), QStringList{"Ảnh đẹp #2.m4v"});
        const WebDavPlayInfo info = await(service()->playInfo(odd.files.at(0).path));
        QVERIFY2(info.url.startsWith(mounted.baseUrl() + "/Movies/") && !info.url.contains("/dav/dav/"), qPrintable(info.url));
        HttpClient client(HttpClientOptions{});
        auto request = HttpRequest::make("GET", info.url);
        request->setHeader("Authorization", info.headers.at(0).second.toUtf8());
        QCOMPARE(await(client.send(request)).body.size(), 42);
    }

    // The forms of different servers: prefixes D:, d:, lp1:, none; namespaces declared or not.
    void parsesEveryServersForm_data()
    {
        // Every fixture describes the same folder in a different form, which is why one set of
        // expectations serves them all.
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("rclone, D: prefix, recorded") << fixture("rclone.xml");
        QTest::newRow("lower-case d: prefix, indented") << fixture("lowercase-d-indented.xml");
        QTest::newRow("lp1: live properties beside D:") << fixture("live-properties-lp1.xml");
        QTest::newRow("no prefix, no namespace, CDATA href") << fixture("unprefixed-cdata.xml");
    }

    void parsesEveryServersForm()
    {
        QFETCH(QByteArray, xml);
        // The parser is static and needs no server or account. The requested path is passed along
        // because it tells the folder's own entry from its children.
        const WebDavFolder folder = WebDavResolverService::_parseMultistatus(xml, "/Movies");
        QCOMPARE(namesOf(folder.groups), QStringList{"Phim hay"});
        QCOMPARE(folder.groups.at(0).folderPath, QStringLiteral("webdav:/Movies/Phim hay"));
        QCOMPARE(namesOf(folder.files), QStringList{"a.mkv"});
        QCOMPARE(folder.files.at(0).path, QStringLiteral("webdav:/Movies/a.mkv"));
        QCOMPARE(folder.files.at(0).size, qint64(12));
    }

    void entryRules_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("requested");
        // The path most rows request. They pass it without a final slash, although servers often
        // report the folder with one.
        const QString m = QStringLiteral("/M");
        QTest::addColumn<QStringList>("groups"); // folder paths
        QTest::addColumn<QStringList>("files"); // "path size"

        QTest::newRow("the folder itself, with a trailing slash, requested without")
            << multistatus({{"/M/", true, {}}, {"/M/x.mkv", false, "1"}}) << m << QStringList{}
            << QStringList{"webdav:/M/x.mkv 1"};
        QTest::newRow("the folder itself, without a trailing slash, requested with")
            << multistatus({{"/M", true, {}}, {"/M/x.mkv", false, "1"}}) << QStringLiteral("/M/") << QStringList{}
            << QStringList{"webdav:/M/x.mkv 1"};
        // For the root the slash is the whole path, so stripping it must not make the comparison
        // fail.
        QTest::newRow("the root itself") << multistatus({{"/", true, {}}, {"/M/", true, {}}}) << QStringLiteral("/")
                                         << QStringList{"webdav:/M"} << QStringList{};
        // Scheme, host and port are dropped, even where they differ between entries of one answer;
        // just the path counts.
        QTest::newRow("hrefs as full addresses")
            << multistatus({{"http://nas.local:5005/M/", true, {}}, {"http://nas.local:5005/M/Phim%20hay/", true, {}},
                            {"https://nas.local/M/x.mkv", false, "4"}})
            << m << QStringList{"webdav:/M/Phim hay"} << QStringList{"webdav:/M/x.mkv 4"};
        // The base is left out because it is the requested folder. Its children keep "/dav" in
        // their paths.
        QTest::newRow("under a base path, the base itself left out")
            << multistatus({{"/dav/", true, {}}, {"/dav/M/", true, {}}, {"/dav/x.mkv", false, "2"}}) << QStringLiteral("/dav/")
            << QStringList{"webdav:/dav/M"} << QStringList{"webdav:/dav/x.mkv 2"};
        // The escapes E1 BA AD form the single letter "ậ". A plus means a space in form data but
        // not in a path, so it stays.
        QTest::newRow("percent escapes decoded as UTF-8, plus stays plus")
            << multistatus({{"/M/T%E1%BA%ADp%201+2.mkv", false, "3"}}) << m << QStringList{}
            << QStringList{"webdav:/M/Tập 1+2.mkv 3"};
        QTest::newRow("housekeeping and hidden entries")
            << multistatus({{"/M/@Recycle/", true, {}}, {"/M/.@__thumb/", true, {}}, {"/M/.@upload_cache/", true, {}},
                            {"/M/.DS_Store", false, "1"}, {"/M/.secret.mkv", false, "1"}, {"/M/ok/", true, {}}})
            << m << QStringList{"webdav:/M/ok"} << QStringList{};
        QTest::newRow("a collection named like a video is a group")
            << multistatus({{"/M/Film.2020.mkv/", true, {}}}) << m << QStringList{"webdav:/M/Film.2020.mkv"}
            << QStringList{};
        // The last size is 5 GiB (5 × 1024³), too large for 32 bits. The two that cannot be read
        // give 0, and the files stay listed.
        QTest::newRow("size missing, not a number, or huge")
            << multistatus({{"/M/a.mkv", false, {}}, {"/M/b.mkv", false, "12kB"}, {"/M/c.mkv", false, "5368709120"}})
            << m << QStringList{} << QStringList{"webdav:/M/a.mkv 0", "webdav:/M/b.mkv 0", "webdav:/M/c.mkv 5368709120"};
        // The ending is compared without regard to case, while the name keeps its capitals in the
        // path.
        QTest::newRow("files that are not videos")
            << multistatus({{"/M/a.srt", false, "1"}, {"/M/b", false, "1"}, {"/M/c.MKV", false, "1"}}) << m
            << QStringList{} << QStringList{"webdav:/M/c.MKV 1"};
        QTest::newRow("a response without href, one whose href is only slashes")
            << fixture("odd-responses.xml") << m << QStringList{} << QStringList{"webdav:/M/a.mkv 0"};
        // All final slashes are dropped, so "/M//" is still the requested folder. The last href
        // has "://" at its end, not after a leading scheme, so it must be read as a path and not
        // as a full address. Its name is "http:", which sorts before "series".
        QTest::newRow("doubled final slashes: the folder itself stays out, a sub-folder is itself")
            << multistatus({{"/M//", true, {}}, {"/M/Series//", true, {}}, {"/M/x/http://", true, {}}}) << m
            << QStringList{"webdav:/M/x/http:", "webdav:/M/Series"} << QStringList{};
        // "A.mkv" and "a.mkv" are equal once lower-cased, so the order of arrival decides; the
        // sizes 2 and 3 tell them apart. "Đà" comes after "Zed" because the letters are compared
        // by code and not by a language's alphabet.
        QTest::newRow("sorted by lower-cased name, ties keep the server's order")
            << multistatus({{"/M/b.mkv", false, "1"}, {"/M/A.mkv", false, "2"}, {"/M/a.mkv", false, "3"},
                            {"/M/Zed/", true, {}}, {"/M/alpha/", true, {}}, {"/M/Đà/", true, {}}})
            << m << QStringList{"webdav:/M/alpha", "webdav:/M/Zed", "webdav:/M/Đà"}
            << QStringList{"webdav:/M/A.mkv 2", "webdav:/M/a.mkv 3", "webdav:/M/b.mkv 1"};
    }

    void entryRules()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, requested);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, files);
        const WebDavFolder folder = WebDavResolverService::_parseMultistatus(xml, requested);
        QStringList groupPaths;
        for (const MediaGroup &g : folder.groups) {
            groupPaths.append(g.folderPath);
            // Each id must follow from the final path, so the same entry gets the same id however
            // the server wrote its href.
            QCOMPARE(g.id, MediaGroup::idFromPath(g.folderPath));
        }
        QStringList filePaths;
        for (const MediaFile &f : folder.files) {
            // Path and size are joined into one text, so a single comparison covers both, and in
            // order.
            filePaths.append(f.path + " " + QString::number(f.size));
            QCOMPARE(f.id, MediaGroup::idFromPath(f.path));
        }
        QCOMPARE(groupPaths, groups);
        QCOMPARE(filePaths, files);
    }

    // A hostile or broken server cannot make the reader take time or memory out of proportion:
    // absurd nesting is refused, and a huge text is read past (the response that holds it in a
    // field that matters is left out); the good entries of the same answer still come through.
    void hostileDocumentsAreBounded()
    {
        QByteArray deep = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">";
        // Each opened element is closed again below, so the document is well formed and its depth
        // of 100,000 is the only ground for refusing it. A reader that called itself for each
        // level could run out of stack here.
        for (int i = 0; i < 100000; ++i)
            deep += "<D:response>";
        deep += "<D:href>/M/x.mkv</D:href>";
        for (int i = 0; i < 100000; ++i)
            deep += "</D:response>";
        deep += "</D:multistatus>";
        QVERIFY_THROWS_EXCEPTION(XmlFormatError, WebDavResolverService::_parseMultistatus(deep, "/M"));

        // One mebibyte of text, far longer than any real file name.
        const QByteArray huge(1024 * 1024, 'a');
        // The long text stands in two places. In the first response it is the href, without which
        // the entry means nothing, so that response is dropped. In the second it is a display name
        // the service does not use, so it is skipped and the length after it must still be read.
        const QByteArray wide = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">"
                                "<D:response><D:href>/M/" + huge + ".mkv</D:href></D:response>"
                                "<D:response><D:href>/M/ok.mkv</D:href><D:propstat><D:prop>"
                                "<D:displayname>" + huge + "</D:displayname><D:getcontentlength>7</D:getcontentlength>"
                                "</D:prop></D:propstat></D:response></D:multistatus>";
        const WebDavFolder folder = WebDavResolverService::_parseMultistatus(wide, "/M");
        QCOMPARE(namesOf(folder.files), QStringList{"ok.mkv"});
        QCOMPARE(folder.files.at(0).size, qint64(7));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("serverUrl");
        QTest::addColumn<QString>("path");
        // The path is still unescaped in this column; the escaping happens in the next step,
        // urlOf.
        QTest::addColumn<QString>("request"); // the path a listing asks for
        QTest::addColumn<QString>("url");
        QTest::newRow("root of a plain server") << "http://nas:5005" << "" << "/" << "http://nas:5005/";
        QTest::newRow("root under a base path") << "http://nas:5005/dav" << "/" << "/dav/" << "http://nas:5005/dav/";
        // The path already begins with the server's base, so it is requested unchanged. Adding the
        // base again would ask for a folder that does not exist.
        QTest::newRow("a base path's folder, not doubled")
            << "https://nas/remote.php/webdav" << "/remote.php/webdav/Phim hay" << "/remote.php/webdav/Phim hay"
            << "https://nas/remote.php/webdav/Phim%20hay";
        // Unescaped, "#" would cut the address off there, "?" would start a query and "%" would
        // begin an escape. They become %23, %3F and %25, while the slashes stay.
        QTest::newRow("names that would open another file")
            << "http://nas" << "/a #1/b?c/100%.mkv" << "/a #1/b?c/100%.mkv" << "http://nas/a%20%231/b%3Fc/100%25.mkv";
    }

    void addresses()
    {
        QFETCH(QString, serverUrl);
        QFETCH(QString, path);
        QFETCH(QString, request);
        QFETCH(QString, url);
        QCOMPARE(WebDavResolverService::_requestPath(serverUrl, path), request);
        // Uses the expected request path and not the one just computed, so the two steps are
        // checked apart from each other.
        QCOMPARE(WebDavResolverService::urlOf(serverUrl, request), url);
    }

    void helpers()
    {
        // The root keeps its slash, since without it nothing would be left. Otherwise one slash is
        // removed per call, so "/a//" becomes "/a/" and not "/a".
        QCOMPARE(WebDavResolverService::_stripTrailingSlash("/"), QStringLiteral("/"));
        QCOMPARE(WebDavResolverService::_stripTrailingSlash(""), QStringLiteral(""));
        QCOMPARE(WebDavResolverService::_stripTrailingSlash("/a/"), QStringLiteral("/a"));
        QCOMPARE(WebDavResolverService::_stripTrailingSlash("/a//"), QStringLiteral("/a/"));
        QCOMPARE(WebDavResolverService::_stripTrailingSlash("/a"), QStringLiteral("/a"));
        // A widely known pair for Basic authorisation: the user name, a colon and the password,
        // encoded together as Base64.
        QCOMPARE(WebDavResolverService::_basicAuthHeader("Aladdin", "open sesame"),
                 QStringLiteral("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="));
        // UTF-8 bytes, not Latin-1.
        QCOMPARE(WebDavResolverService::_basicAuthHeader("người", "ß"), QStringLiteral("Basic bmfGsOG7nWk6w58="));
    }
};

// No display is needed, so a core application is enough. The generated code is included last
// because it needs the full class declared above.
QTEST_GUILESS_MAIN(WebDavResolverServiceTest)
#include "WebDavResolverServiceTest.moc"
