// Codes, folder links and folder groups resolved against the development back end: its index
// servers, its Google Drive and Microsoft Graph stand-ins, and a scripted index server for answers
// the back end never gives.

#include "core/models/PostMeta.h"
#include "core/net/ApiClient.h"
#include "core/net/ApiExceptions.h"
#include "core/services/ResolverService.h"
#include "core/services/WebDavResolverService.h"
#include "core/storage/TokenStorage.h"
#include "support/DevServer.h"
#include "support/ScriptedHttpServer.h"
#include "support/SessionTestSupport.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using TestAwait::await;
using TestAwait::failureOf;

namespace {

// Order and duplicates are kept, so comparing the result with a literal list checks sequence and
// count along with the names.
QStringList namesOf(const QList<MediaFile> &files)
{
    QStringList names;
    for (const MediaFile &f : files)
        names << f.name;
    return names;
}

QStringList namesOf(const QList<MediaGroup> &groups)
{
    QStringList names;
    for (const MediaGroup &g : groups)
        names << g.name;
    return names;
}

// Goes through fromJson, so the link path gets the same parsing as one in a JSON answer. The
// result is dereferenced at once: pass only a server and a path that fromJson accepts.
PostMeta post(const QString &server, const QString &linkPath)
{
    return *PostMeta::fromJson(QJsonObject{{"server", server}, {"link_path", linkPath}});
}

// Makes a group as if it had been stored earlier, without resolving a link first. The name is the
// text after the last slash: "gdrive:parent/abc" gives "abc", and a path with no slash, such as
// "pikpak:folder:P1", is its own name. The server key stays empty for groups whose path begins
// with a scheme.
MediaGroup folderGroup(const QString &folderPath, const QString &serverKey = {})
{
    MediaGroup g;
    g.folderPath = folderPath;
    g.id = MediaGroup::idFromPath(folderPath);
    g.name = folderPath.section('/', -1);
    g.serverKey = serverKey;
    g.addedAt = QDateTime::currentDateTime();
    return g;
}

// Works the id out from the UTF-8 bytes as lower-case hex, without MediaGroup::idFromPath, so the
// id checks don't compare the application's helper with itself.
QString sha1(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// QFileInfo gives 0 for a file that does not exist, so a mistyped path would equal a size that was
// never read. The "size > 0" checks in codeResolvesToFilesAndGroups and oneDriveLink rule that
// out.
qint64 demoFileSize(const QString &relative)
{
    return QFileInfo(DevServerProcess::mediaDir() + "/" + relative).size();
}

const QString kQuietHarbor = "/Series/The.Quiet.Harbor.S01.1080p.WEB-DL.x264";
const QString kLongRoad = "/Series/Long.Road.Home.S02.720p";
// The bare folder id. The tests place it in several link forms and in "gdrive:" group paths, and
// all of them must lead to the same folder.
const QString kTidewater = "1TidewaterDemoFolderS01aaaaaaaaa";
const QString kCopperValley = "https://1drv.ms/f/s!AqDemoCopperValley01";

// The folders of an account host whose client is not part of these tests: answers fixed files and
// records what it was asked.
class RecordingHostFolders : public HostFolders {
public:
    // The names are answered in the order given here. Passing them unsorted lets a test see
    // whether the resolver sorted them.
    explicit RecordingHostFolders(QStringList names)
        : m_names(std::move(names))
    {
    }
    // One entry per call, in call order, as the method's word and the folder id: "resolve X" or
    // "list X". It is public because the test keeps its own shared pointer and reads the list
    // after the resolver has used the object.
    QStringList asked;

    // Leaves the result's groups empty. The files equal those of listGroupFiles, so the entry in
    // asked is what tells the two calls apart.
    QCoro::Task<ResolverResult> resolveFolder(QString folderId) override
    {
        asked << "resolve " + folderId;
        ResolverResult result;
        result.files = files();
        co_return result;
    }
    QCoro::Task<QList<MediaFile>> listGroupFiles(QString folderId) override
    {
        asked << "list " + folderId;
        co_return files();
    }

private:
    // The "host:" path merely has to be present. Size and id keep their defaults, since the tests
    // that use these files look at names alone.
    QList<MediaFile> files() const
    {
        QList<MediaFile> out;
        for (const QString &n : m_names) {
            MediaFile f;
            f.name = n;
            f.path = "host:" + n;
            out << f;
        }
        return out;
    }
    QStringList m_names;
};

} // namespace

// The back end process is started once and shared by all tests, while init and cleanup open and
// close the profile around each one. Tests that count requests or add faults depend on that
// bracket, so new state belongs in the profile and not in further members.
class ResolverServiceTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    BackendTestProfile m_profile;

    // Asks the container on each call and holds no pointer of its own. Since the container keeps
    // one resolver, a setHostFolders call made through this accessor still applies to the next
    // use.
    ResolverService *resolver() { return (*m_profile.container)->resolverService(); }
    // A running total, which lets a test tell a kept list from a fetched one. The total moves
    // whenever a server key has to be looked up afresh.
    int serverListRequests() { return int(m_server.requests("/backend/servers").size()); }

    // Puts the container into the signed-in state; a test that skips this runs as an anonymous
    // user. Both tokens are handed to the profile's secrets before the container stores one, so no
    // use of a token comes before that. Of the two, just the ID token is saved.
    void signIn()
    {
        const DemoSession s = DemoSession::signIn(m_server);
        m_profile.secrets.keep(s.idToken);
        m_profile.secrets.keep(s.refreshToken);
        await((*m_profile.container)->tokenStorage()->saveToken(s.idToken));
    }

    // Uses the service's own encoder, so the OneDrive tests check where the token stands in paths
    // and addresses, not how the encoding itself looks.
    QString shareToken() const { return ResolverService::encodeShareUrl(kCopperValley); }

private Q_SLOTS:
    // If this check fails, Qt Test runs none of the test functions, so they may assume a running
    // server.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void init()
    {
        m_profile.begin(m_server);
    }

    // Qt Test calls this after a failed test function too, so the profile is closed either way.
    void cleanup()
    {
        m_profile.end();
    }

    void containerKeepsOneResolver()
    {
        // The null check has to come first: two null pointers would pass the comparison below.
        QVERIFY(resolver());
        QCOMPARE((*m_profile.container)->resolverService(), resolver());
    }

    // A code's post: its video files and sub-folders, in listing order; hidden entries, files
    // that are not videos and a name without an extension are left out.
    void codeResolvesToFilesAndGroups()
    {
        signIn();
        // The meta data comes from the back end here, so the code look-up and the folder listing
        // are tested as one chain. Most other tests build theirs with post().
        const PostMeta meta = await((*m_profile.container)->apiClient()->resolveCode("QH2024"));
        const ResolverResult result = await(resolver()->resolvePostMeta(meta));

        QStringList episodes;
        // The number is padded to two digits with zeros, so 1 gives "S01E01" and 8 gives "S01E08".
        for (int e = 1; e <= 8; ++e)
            episodes << QStringLiteral("The.Quiet.Harbor.S01E%1.1080p.WEB-DL.x264.mkv").arg(e, 2, 10, QLatin1Char('0'));
        QCOMPARE(namesOf(result.files), episodes);
        // Taking the first file needs a list that is not empty. The comparison above guarantees
        // it, because a failed QCOMPARE leaves the function.
        const MediaFile &first = result.files.first();
        QCOMPARE(first.path, kQuietHarbor + "/" + episodes.first());
        QCOMPARE(first.id, sha1(first.path));
        QCOMPARE(first.serverKey, std::optional<QString>("hn1"));
        QCOMPARE(first.format, FileFormat::mkv);
        QCOMPARE(first.category, FileCategory::movie);
        // The path begins with a slash, so it can follow the server's folder name directly.
        QCOMPARE(first.size, demoFileSize("index/hn1" + first.path));
        QVERIFY(first.size > 0);
        // The time added is the moment of resolving. A minute of slack keeps a slow machine from
        // failing the test.
        QVERIFY(qAbs(first.addedAt.secsTo(QDateTime::currentDateTime())) < 60);
        // secsTo compares moments and ignores the time specification, so a UTC value would pass
        // the check above. This one requires local time.
        QCOMPARE(first.addedAt.timeSpec(), Qt::LocalTime);

        QCOMPARE(namesOf(result.groups), QStringList{"Extras"});
        // The sub-folder's path and server key are all that listEpisodesPage needs later to list
        // it, so both are checked in full.
        const MediaGroup &extras = result.groups.first();
        QCOMPARE(extras.folderPath, kQuietHarbor + "/Extras");
        QCOMPARE(extras.id, sha1(extras.folderPath));
        QCOMPARE(extras.serverKey, QStringLiteral("hn1"));
        QCOMPARE(extras.episodeCount, std::optional<int>(2));
        QVERIFY(!extras.isMovie && !extras.preloadedEpisodes);
        QVERIFY(!result.isEmpty());
    }

    // A post's folder spans two pages: only the first is read. A numeric server key is text.
    void postReadsTheFirstPageOnly()
    {
        // The link path has doubled slashes and one at the end. The file paths checked below hold
        // single ones, so the path is tidied before it is used.
        const ResolverResult longRoad = await(resolver()->resolvePostMeta(post("hn1", "//Series//Long.Road.Home.S02.720p/")));
        // The folder holds 26 files, as indexGroupPagesToItsEnd shows, and a page holds 20.
        QCOMPARE(longRoad.files.size(), 20);
        QCOMPARE(longRoad.files.last().path, kLongRoad + "/Long.Road.Home.S02E20.720p.HDTV.mp4");
        // Counting the request shows that the second page was never asked for, rather than fetched
        // and dropped.
        QCOMPARE(m_server.requests("/index/hn1/api").size(), 1);

        signIn();
        const PostMeta meta = await((*m_profile.container)->apiClient()->resolveCode("NL2019"));
        // The key must be text by the time it reaches the resolver, because the server list is
        // looked up by text keys.
        QCOMPARE(meta.server, QStringLiteral("7"));
        const ResolverResult film = await(resolver()->resolvePostMeta(meta));
        QCOMPARE(namesOf(film.files), QStringList{"Northern.Lights.2019.1080p.BluRay.x264.mkv"});
        QCOMPARE(film.files.first().serverKey, std::optional<QString>("7"));
        QVERIFY(film.groups.isEmpty());
    }

    // The server list is fetched once and kept; an unknown key refetches it exactly once.
    void serverListIsKeptAndRefetchedOnce()
    {
        // Three resolves over two different keys share one fetch, so the list is kept as a whole
        // and not per key.
        await(resolver()->resolvePostMeta(post("hn1", kQuietHarbor)));
        await(resolver()->resolvePostMeta(post("7", "/Movies/Northern.Lights.2019")));
        await(resolver()->resolvePostMeta(post("hn1", kQuietHarbor))); // the kept list survives serving
        QCOMPARE(serverListRequests(), 1);

        // The kept list does not have this key, which costs one refetch: the count goes from 1 to
        // 2. A second refetch would make it 3.
        const auto failure = failureOf<ApiException>(resolver()->resolvePostMeta(post("missing-server", "/Nowhere")));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Unknown server key: missing-server"));
        // No status code, because the resolver raises this failure itself; the back end answered
        // both list requests normally.
        QCOMPARE(failure->statusCode(), std::nullopt);
        QCOMPARE(serverListRequests(), 2);
        QCOMPARE(m_server.requests("/index/").size(), 3); // nothing listed for the unknown key

        // The refetched list is kept.
        await(resolver()->resolvePostMeta(post("hn1", kQuietHarbor)));
        // Still 2: the failed look-up neither threw the new list away nor marked it as stale.
        QCOMPARE(serverListRequests(), 2);
    }

    // A key that the kept list lacks but the back end now has: the refetch finds it.
    void keyMissingFromTheKeptListIsFoundOnRefetch()
    {
        // The first list answer is valid but empty, and "times" limits the fault to that one
        // request. A single resolve then fetches the empty list, misses hn1, refetches and finds
        // it, which makes two requests.
        m_server.addFault({{"path", "/backend/servers"}, {"status", 200}, {"body", QJsonObject{}}, {"times", 1}});
        const ResolverResult result = await(resolver()->resolvePostMeta(post("hn1", kQuietHarbor)));
        QCOMPARE(result.files.size(), 8);
        QCOMPARE(serverListRequests(), 2);
    }

    // Failures of the server list and of the listing reach the caller in their own types, and a
    // failed server list is not kept.
    void transportFailuresPassThrough()
    {
        // The fault is used up by the first resolve, so the next one gets a real list.
        m_server.addFault({{"path", "/backend/servers"}, {"status", 500}, {"times", 1}});
        const auto failure = failureOf<ApiException>(resolver()->resolvePostMeta(post("hn1", kQuietHarbor)));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), std::optional<int>(500));
        // The server is known here but the folder is not, so the failure comes from the listing
        // and keeps its more specific type.
        QVERIFY(failureOf<NotFoundException>(resolver()->resolvePostMeta(post("hn1", "/No/Such/Folder"))));
        // One failed and one good fetch. A count of 1 would mean the failure had been kept, and 3
        // that a missing folder had caused a refetch.
        QCOMPARE(serverListRequests(), 2);
    }

    // Index servers get the account token: one that needs a signed-in user refuses anonymous calls.
    void indexServerThatNeedsAnAccount()
    {
        QVERIFY(failureOf<UnauthorizedException>(resolver()->resolvePostMeta(post("sg2", "/Premium/Glass.Orchard.2021"))));
        // The same resolver was refused a moment ago. The saved token must therefore be picked up
        // for later requests and not just when the resolver is made.
        signIn();
        const ResolverResult result = await(resolver()->resolvePostMeta(post("sg2", "/Premium/Glass.Orchard.2021")));
        QCOMPARE(namesOf(result.files), QStringList{"Glass.Orchard.2021.720p.WEBRip.mp4"});
    }

    // A group on an index server pages to its end with the returned tokens.
    void indexGroupPagesToItsEnd()
    {
        const MediaGroup group = folderGroup(kLongRoad, "hn1");
        QStringList all;
        // Without a token the first page is asked for. Each page then supplies the token for the
        // next, and the last one supplies none.
        std::optional<QString> token;
        int pages = 0;
        do {
            const EpisodesPage page = await(resolver()->listEpisodesPage(group, token));
            all << namesOf(page.episodes);
            token = page.nextSkipToken;
            ++pages;
            if (pages == 1)
                QCOMPARE(page.episodes.size(), 20);
        } while (token && pages < 5);
        QCOMPARE(pages, 2);
        // 20 files from the first page and 6 from the second.
        QCOMPARE(all.size(), 26);
        QCOMPARE(all.last(), QStringLiteral("Long.Road.Home.S02E26.720p.HDTV.mp4"));
        QCOMPARE(m_server.requests("/index/hn1/api").size(), 2);
    }

    // A sub-folder group from a post lists its own files; sub-folders inside it are dropped.
    void subFolderGroupOfAPost()
    {
        // The "::" is needed: the variable being declared is also called post and hides the
        // function within its own initialiser.
        const ResolverResult post = await(resolver()->resolvePostMeta(::post("hn1", "/Collections/Paper.Lanterns")));
        QCOMPARE(namesOf(post.groups), (QStringList{"Season 1", "Season 2"}));
        QCOMPARE(post.groups.first().episodeCount, std::optional<int>(3));
        // The group is passed on just as the post delivered it, which shows that it carries the
        // server key and path needed for its own listing.
        const EpisodesPage season = await(resolver()->listEpisodesPage(post.groups.first()));
        QCOMPARE(namesOf(season.episodes), (QStringList{"Paper.Lanterns.S01E01.mkv", "Paper.Lanterns.S01E02.mkv",
                                                        "Paper.Lanterns.S01E03.mkv"}));
        QCOMPARE(season.episodes.first().path, "/Collections/Paper.Lanterns/Season 1/Paper.Lanterns.S01E01.mkv");
        QCOMPARE(season.nextSkipToken, std::nullopt);

        // This folder holds nothing but the two seasons, so its own list is empty. Index server
        // groups are not expanded into sub-folders, unlike Drive and OneDrive groups.
        const EpisodesPage top = await(resolver()->listEpisodesPage(folderGroup("/Collections/Paper.Lanterns", "hn1")));
        QVERIFY(top.episodes.isEmpty());

        // Groups look their server up by key just as posts do, and an unknown one fails with the
        // same message.
        const auto failure = failureOf<ApiException>(resolver()->listEpisodesPage(folderGroup("/Collections/Paper.Lanterns", "gone")));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Unknown server key: gone"));
    }

    // Entries the development back end never lists, from a scripted index server: sizes as text,
    // nameless and hidden entries, entries that are neither files nor folders, a bare list.
    void unusualIndexEntries()
    {
        // Declared before the container, so it is destroyed after it and is still there for
        // anything the container does while closing.
        ScriptedHttpServer scripted;
        const QByteArray items = R"([
            {"name":"b.mkv","file":{},"size":"123"},
            {"name":"A.mkv","file":{},"size":"12.5"},
            {"name":"c.mp4","file":{}},
            {"name":".hidden.mkv","file":{},"size":5},
            {"name":"","file":{}},
            {"file":{}},
            {"name":"link.mkv","size":9},
            {"name":"Sub","folder":{"childCount":"4"}},
            {"name":"Sub2","folder":{}},
            "not an object"
        ])";
        // One handler plays both parts. "/servers" answers a list whose single key "s" points back
        // to this server under "/idx"; any other address gets the entries above, whatever path is
        // asked for.
        scripted.onRequest([&](auto &x) {
            if (x.request.target.startsWith("/servers"))
                x.reply(200, R"({"s":")" + scripted.baseUrl().toUtf8() + R"(/idx"})");
            else
                x.reply(200, items);
        });
        // The other addresses stay those of the development back end; only the back end itself is
        // replaced.
        AppSettings settings = m_server.settings();
        settings.backendBaseUrl = scripted.baseUrl();
        TestContainer container(settings);
        ResolverService *service = container->resolverService();

        const ResolverResult result = await(service->resolvePostMeta(post("s", "/F")));
        // A post keeps the listing order. Gone are the hidden entry, the nameless ones, the bare
        // string and "link.mkv", which has neither a "file" nor a "folder" member.
        QCOMPARE(namesOf(result.files), (QStringList{"b.mkv", "A.mkv", "c.mp4"}));
        // A size sent as text counts when it is a whole number: "123" gives 123. "12.5" and a
        // missing size both give 0, and the files stay in the list.
        QCOMPARE(result.files.at(0).size, 123);
        QCOMPARE(result.files.at(1).size, 0);
        QCOMPARE(result.files.at(2).size, 0);
        QCOMPARE(namesOf(result.groups), (QStringList{"Sub", "Sub2"}));
        QCOMPARE(result.groups.at(0).episodeCount, std::nullopt); // a count that is not an integer
        QCOMPARE(result.groups.at(0).folderPath, QStringLiteral("/F/Sub"));

        const EpisodesPage page = await(service->listEpisodesPage(folderGroup("/F", "s")));
        QCOMPARE(namesOf(page.episodes), (QStringList{"A.mkv", "b.mkv", "c.mp4"})); // sorted, folders dropped
        QCOMPARE(page.nextSkipToken, std::nullopt);
        // The first page's request has the path with its slash escaped and no token parameter at
        // all.
        QCOMPARE(scripted.requests().last().target, QByteArray("/idx/api?path=%2FF"));
    }

    // A shared Google Drive folder: its videos with Drive media addresses and its sub-folder.
    void googleDriveLink()
    {
        const AppSettings settings = m_server.settings();
        // The query after the id must not become part of it.
        const ResolverResult result = await(resolver()->resolveFolderUrl(
            "https://drive.google.com/drive/folders/" + kTidewater + "?usp=sharing"));
        QCOMPARE(namesOf(result.files), (QStringList{"Tidewater.S01E01.1080p.mkv", "Tidewater.S01E02.1080p.mkv",
                                                     "Tidewater.S01E03.1080p.mkv", "Tidewater.S01E04.1080p.mkv"}));
        const MediaFile &first = result.files.first();
        QVERIFY(first.path.startsWith(settings.googleDriveApiBaseUrl + "/drive/v3/files/"));
        QVERIFY(first.path.endsWith("?alt=media&key=" + settings.googleApiKey));
        QCOMPARE(first.id, sha1(first.path));
        // Drive files have no server key at all, which makes getPlayUrl hand out their path as it
        // is.
        QCOMPARE(first.serverKey, std::nullopt);
        QCOMPARE(first.size, demoFileSize("gdrive/Tidewater.S01/Tidewater.S01E01.1080p.mkv")); // sent as text
        QVERIFY(first.isGoogleDrive(SourceAddresses::fromSettings(settings)));
        // The address plays.
        QCOMPARE(m_server.call("GET", first.path.mid(m_server.baseUrl().size())).status, 200);

        QCOMPARE(namesOf(result.groups), QStringList{"Specials"});
        const MediaGroup &specials = result.groups.first();
        // A Drive group's path is "gdrive:", the parent's id, a slash and the folder's own id.
        QVERIFY(specials.folderPath.startsWith("gdrive:" + kTidewater + "/"));
        QCOMPARE(specials.serverKey, QString());
        QCOMPARE(specials.episodeCount, std::nullopt);
        QCOMPARE(specials.id, sha1(specials.folderPath));
        QCOMPARE(m_server.requests("/gdrive/").size(), 2); // the listing and the play request
    }

    // Expanding a Drive folder group: its own files and its direct sub-folders', sorted by name;
    // a folder three levels down is never listed.
    void googleDriveGroupExpansion()
    {
        // "parent" is no real folder id. The listing still works because the last part of the path
        // is the one used; the token passed along is ignored, since an expansion always comes as
        // one page.
        const MediaGroup top = folderGroup("gdrive:parent/" + kTidewater);
        const EpisodesPage page = await(resolver()->listEpisodesPage(top, QStringLiteral("ignored")));
        // The special comes from the sub-folder yet stands first: the files of all folders are
        // merged and then sorted, with S00 before S01.
        QCOMPARE(namesOf(page.episodes), (QStringList{"Tidewater.S00E01.Special.mp4", "Tidewater.S01E01.1080p.mkv",
                                                      "Tidewater.S01E02.1080p.mkv", "Tidewater.S01E03.1080p.mkv",
                                                      "Tidewater.S01E04.1080p.mkv"}));
        QCOMPARE(page.nextSkipToken, std::nullopt);
        QCOMPARE(m_server.requests("/gdrive/drive/v3/files").size(), 2); // the folder and Specials, not Deeper

        // From Specials, Deeper is a direct sub-folder.
        const ResolverResult link = await(resolver()->resolveFolderUrl("https://drive.google.com/open?id=" + kTidewater));
        // The depth is counted from the group being expanded. The file in Deeper is out of reach
        // from the top folder but belongs to the expansion of Specials.
        const EpisodesPage specials = await(resolver()->listEpisodesPage(link.groups.first()));
        QCOMPARE(namesOf(specials.episodes), (QStringList{"Tidewater.S00E01.Special.mp4", "Tidewater.Too.Deep.mkv"}));
    }

    void driveFolderNobodySharedIsEmpty()
    {
        // The mobile form of the link is understood as well. A folder that cannot be seen gives an
        // empty result and no failure.
        const ResolverResult result = await(resolver()->resolveFolderUrl(
            "https://drive.google.com/drive/mobile/folders/1PrivateDemoFolderNotShared00000"));
        QVERIFY(result.isEmpty());
    }

    void oneDriveLink()
    {
        const AppSettings settings = m_server.settings();
        const ResolverResult result = await(resolver()->resolveFolderUrl(kCopperValley));
        QCOMPARE(namesOf(result.files), (QStringList{"Copper.Valley.E01.mp4", "Copper.Valley.E02.mp4", "Copper.Valley.E03.mp4"}));
        const MediaFile &first = result.files.first();
        // The address names the share by its token and the file by its item id.
        QVERIFY(first.path.startsWith(settings.graphApiBaseUrl + "/v1.0/shares/" + shareToken() + "/items/"));
        QVERIFY(first.path.endsWith("/content"));
        QCOMPARE(first.sourceHost(SourceAddresses::fromSettings(settings)), std::optional<SourceHost>(SourceHost::onedrive));
        QCOMPARE(first.size, demoFileSize("onedrive/Copper.Valley/Copper.Valley.E01.mp4"));
        QVERIFY(first.size > 0);
        const auto played = m_server.call("GET", first.path.mid(m_server.baseUrl().size()));
        // The address is checked before the redirect is followed, so a 302 is the expected answer
        // and not a 200.
        QCOMPARE(played.status, 302); // the content address leads to the file

        QCOMPARE(namesOf(result.groups), QStringList{"Bonus"});
        QVERIFY(result.groups.first().folderPath.startsWith("onedrive:" + shareToken() + "/"));
        QCOMPARE(result.groups.first().serverKey, QString());
    }

    // A OneDrive group without an item id lists the share's root (and its direct sub-folders);
    // with one, it lists that item.
    void oneDriveGroupExpansion()
    {
        const EpisodesPage root = await(resolver()->listEpisodesPage(folderGroup("onedrive:" + shareToken())));
        QCOMPARE(namesOf(root.episodes), (QStringList{"Copper.Valley.Bonus.mkv", "Copper.Valley.E01.mp4",
                                                      "Copper.Valley.E02.mp4", "Copper.Valley.E03.mp4"}));
        QCOMPARE(root.nextSkipToken, std::nullopt);

        // The link is resolved first because the sub-folder's item id is not known in advance.
        const ResolverResult link = await(resolver()->resolveFolderUrl(kCopperValley));
        // Forgets the root listing, so that the count below covers the group alone.
        m_server.clearRequests();
        const EpisodesPage bonus = await(resolver()->listEpisodesPage(link.groups.first()));
        QCOMPARE(namesOf(bonus.episodes), QStringList{"Copper.Valley.Bonus.mkv"});
        const QJsonArray sent = m_server.requests("/graph/");
        QCOMPARE(sent.size(), 1);
        // The item id is the last part of the group's path, and the request must ask for that
        // item's children.
        QVERIFY(sent.at(0).toObject().value("path").toString().endsWith(
            link.groups.first().folderPath.section('/', -1) + "/children"));
    }

    // One failing sub-folder fails the whole expansion with its error.
    void failingSubFolderFailsTheExpansion()
    {
        // The path ends at "/items/", so the fault meets listings by item id, as for a sub-folder,
        // while the share's root is listed without one. No "times" is given, so a repeated request
        // would meet it too.
        m_server.addFault({{"path", "/graph/v1.0/shares/" + shareToken() + "/items/"}, {"status", 503}});
        const auto failure = failureOf<ApiException>(resolver()->listEpisodesPage(folderGroup("onedrive:" + shareToken())));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), std::optional<int>(503));
    }

    void linksThatCannotBeResolved_data()
    {
        // Two kinds of refusal: a known folder link with its id missing gets the host's own
        // message, and a link of no known folder form gets the general one. A Drive link to a
        // single file belongs to the second kind.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("drive without id") << "https://drive.google.com/drive/folders/?usp=sharing"
                                          << "Link Google Drive không đúng định dạng";
        QTest::newRow("fshare without code") << "https://www.fshare.vn/folder/" << "Link Fshare không đúng định dạng";
        QTest::newRow("unknown host") << "https://example.com/folders/abc" << "Định dạng liên kết không hỗ trợ";
        QTest::newRow("drive file link") << "https://drive.google.com/file/d/1AbC/view" << "Định dạng liên kết không hỗ trợ";
    }
    void linksThatCannotBeResolved()
    {
        QFETCH(QString, url);
        QFETCH(QString, message);
        const auto failure = failureOf<ApiException>(resolver()->resolveFolderUrl(url));
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        QCOMPARE(failure->statusCode(), std::nullopt);
        // The link is refused before anything is sent, not even a request for the server list.
        QCOMPARE(m_server.requests("/").size(), 0);
    }

    // The account hosts' folders go to their clients: Fshare links and groups by link code,
    // PikPak groups by folder id (both sorted), WebDAV groups by server path (in the server's order).
    void accountHostFoldersGoToTheirClients()
    {
        // A PikPak group synced from another device goes to the PikPak drive, which needs an account.
        const auto pikpakFailure = failureOf<ApiException>(resolver()->listEpisodesPage(folderGroup("pikpak:folder:P1")));
        QVERIFY(pikpakFailure);
        QCOMPARE(pikpakFailure->message(), QStringLiteral("Chưa cấu hình tài khoản PikPak VIP. Hãy vào Cài đặt để thiết lập."));

        auto fshare = std::make_shared<RecordingHostFolders>(QStringList{"b.mkv", "A.mkv"});
        auto pikpak = std::make_shared<RecordingHostFolders>(QStringList{"z.mp4", "y.mp4"});
        auto webdav = std::make_shared<RecordingHostFolders>(QStringList{"b.mkv", "A.mkv"});
        resolver()->setHostFolders(SourceHost::fshare, fshare);
        resolver()->setHostFolders(SourceHost::pikpak, pikpak);
        resolver()->setHostFolders(SourceHost::webdav, webdav);

        // The code ends at the "?", so the client is asked for SALTMARSH22 alone.
        const ResolverResult link = await(resolver()->resolveFolderUrl("https://www.fshare.vn/folder/SALTMARSH22?x=1"));
        QCOMPARE(namesOf(link.files), (QStringList{"b.mkv", "A.mkv"})); // the host's order
        QCOMPARE(namesOf(await(resolver()->listEpisodesPage(folderGroup("fshare:folder:ARCHIVEBOX1"))).episodes),
                 (QStringList{"A.mkv", "b.mkv"}));
        QCOMPARE(fshare->asked, (QStringList{"resolve SALTMARSH22", "list ARCHIVEBOX1"}));

        // The id itself holds a colon. Just the leading "pikpak:folder:" is cut off, and "VN:x"
        // arrives whole.
        QCOMPARE(namesOf(await(resolver()->listEpisodesPage(folderGroup("pikpak:folder:VN:x"))).episodes),
                 (QStringList{"y.mp4", "z.mp4"}));
        QCOMPARE(pikpak->asked, QStringList{"list VN:x"});

        // A page token is passed to show that it has no effect: the client's list comes back
        // complete and with no next page.
        const EpisodesPage nas = await(resolver()->listEpisodesPage(folderGroup("webdav:/Movies/A B"), QStringLiteral("t")));
        QCOMPARE(namesOf(nas.episodes), (QStringList{"b.mkv", "A.mkv"}));
        QCOMPARE(nas.nextSkipToken, std::nullopt);
        QCOMPARE(webdav->asked, QStringList{"list /Movies/A B"});
        // Nothing reached the development server, so these groups do not need the server list
        // either.
        QCOMPARE(m_server.requests("/").size(), 0);
    }

    // Play addresses: an index-server file is the address its server redirects to (the redirect
    // itself is not followed); files without a server key play their path as it is.
    void playAddresses()
    {
        signIn();
        MediaFile film;
        film.path = "/Movies/Northern.Lights.2019/Northern.Lights.2019.1080p.BluRay.x264.mkv";
        film.serverKey = "hn1";
        const QString url = await(resolver()->getPlayUrl(film));
        m_profile.secrets.keep(QUrl(url).path());
        QVERIFY2(url.startsWith(m_server.baseUrl() + "/files/"), qPrintable(url));
        // This must stand before the next check, which fetches the file itself and would add a
        // request under "/files/".
        QCOMPARE(m_server.requests("/files/").size(), 0);
        QCOMPARE(m_server.call("GET", url.mid(m_server.baseUrl().size())).status, 200);

        // The first element spells out the pair's type and the others follow it. The last one has
        // an empty key instead of none, and both count as having no server.
        for (const auto &[path, key] : {std::pair<QString, std::optional<QString>>{"/home/u/Videos/a b.mkv", std::nullopt},
                                        {"https://cdn.example/x.mp4", std::nullopt},
                                        {"local:/x.mkv", QString("")}}) {
            MediaFile plain;
            plain.path = path;
            plain.serverKey = key;
            QCOMPARE(await(resolver()->getPlayUrl(plain)), path);
        }

        MediaFile lost;
        lost.path = "/x.mkv";
        lost.serverKey = "gone";
        // The server list is already kept from the first address in this test. After clearing, the
        // one request counted below is the refetch for the unknown key.
        m_server.clearRequests();
        const auto failure = failureOf<ApiException>(resolver()->getPlayUrl(lost));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Unknown server key: gone"));
        QCOMPARE(serverListRequests(), 1);

        MediaFile nas;
        nas.path = "webdav:/Movies/A B.mkv";
        const auto webdav = failureOf<ApiException>(resolver()->getWebDavPlayInfo(nas));
        QVERIFY(webdav);
        QCOMPARE(webdav->message(), QStringLiteral("Chưa cấu hình tài khoản WebDAV. Hãy vào Cài đặt để thiết lập."));
    }

    // A host without folder links of its own refuses one.
    void hostWithoutFolderLinks()
    {
        // Overrides the group listing alone, so resolveFolder is the base class's own. That one
        // refuses the link with the message used for links of no known form.
        class ListingOnly : public HostFolders {
        public:
            QCoro::Task<QList<MediaFile>> listGroupFiles(QString) override { co_return {}; }
        };
        resolver()->setHostFolders(SourceHost::fshare, std::make_shared<ListingOnly>());
        const auto failure = failureOf<ApiException>(resolver()->resolveFolderUrl("https://www.fshare.vn/folder/SALTMARSH22"));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Định dạng liên kết không hỗ trợ"));
    }

    void folderLinkRecognisersAndIds()
    {
        QVERIFY(resolver()->isGoogleDriveFolder("https://drive.google.com/drive/folders/" + kTidewater));
        QVERIFY(resolver()->isOneDriveFolder(kCopperValley));
        QVERIFY(resolver()->isFshareFolder("https://www.fshare.vn/folder/SALTMARSH22"));
        // A OneDrive link must not pass as an Fshare one, since the recognisers decide which
        // client gets the link.
        QVERIFY(!resolver()->isFshareFolder(kCopperValley));
        QCOMPARE(ResolverService::parseGoogleDriveFolderId("https://drive.google.com/open?id=" + kTidewater),
                 std::optional<QString>(kTidewater));
        QCOMPARE(ResolverService::parseFshareFolderCode("https://www.fshare.vn/folder/SALTMARSH22"),
                 std::optional<QString>("SALTMARSH22"));
    }
};

// Runs with a core application and no display. The moc file is included after the class because a
// Q_OBJECT class in a source file has its generated code compiled there.
QTEST_GUILESS_MAIN(ResolverServiceTest)
#include "ResolverServiceTest.moc"
