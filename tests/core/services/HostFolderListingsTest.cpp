// The resolver's Fshare and WebDAV folders, as the container connects them: Fshare folder links
// and folder groups against the development back end's Fshare stand-in, WebDAV folder groups
// against a real WebDAV server (rclone).

#include "core/net/ApiExceptions.h"
#include "core/services/ResolverService.h"
#include "core/storage/TokenStorage.h"
#include "support/DevServer.h"
#include "support/RecordNames.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"
#include "support/WebDavServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using TestAwait::await;
using TestAwait::failureOf;
using TestRecords::namesOf;

namespace {

// Builds a group as a stored record would look, with its id derived from the path. The name is
// what follows the last colon: "fshare:folder:SALTMARSH22" gives "SALTMARSH22" and "webdav:/Show"
// gives "/Show".
MediaGroup groupAt(const QString &folderPath)
{
    MediaGroup group;
    group.folderPath = folderPath;
    group.id = MediaGroup::idFromPath(folderPath);
    group.name = folderPath.section(QLatin1Char(':'), -1);
    group.addedAt = QDateTime::currentDateTime();
    return group;
}

// The link code the demo folder gives an entry.
QString linkCodeOf(const QJsonArray &items, const QString &name)
{
    for (const QJsonValue &v : items) {
        if (v.toObject().value("name").toString() == name)
            return v.toObject().value("linkcode").toString();
    }
    // An empty code means there is no such entry, so a caller must check for it before building a
    // path from the result.
    return {};
}

} // namespace

// The two servers run for the whole class and the container is new for each test. Expected values
// come either from the demo folder itself, read past the resolver with listed(), or from a folder
// reply that the test makes up with addFault().
class HostFolderListingsTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    QTemporaryDir m_davRoot;
    WebDavServerProcess m_dav;
    std::unique_ptr<TestContainer> m_container;

    ResolverService *resolver() { return (*m_container)->resolverService(); }
    // Asks the server directly, so the expected codes do not depend on the resolver under test.
    // The tests that count requests under "/fshare-web/" do not call it.
    QJsonArray listed(const QString &linkCode)
    {
        return m_server.call("GET", "/fshare-web/api/v3/files/folder?per-page=100&linkcode=" + linkCode).json().value("items").toArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        // The set holds what the WebDAV listing has to deal with: names that differ in the case of
        // their first letter and are not in order, a picture, and a video one folder further down.
        for (const QString &file : {"Show/Show.S01E02.mkv", "Show/show.S01E01.mp4", "Show/cover.jpg",
                                    "Show/Extras/Making.Of.mkv"}) {
            const QString path = m_davRoot.filePath(file);
            // QFile does not create missing folders, so the parent folder has to be there before
            // the file is opened.
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("video");
        }
        QVERIFY2(m_dav.start(m_davRoot.path(), "nas", "nas-pass-4"), qPrintable(m_dav.errorString()));
    }

    void init()
    {
        // A fault that an earlier test set but did not use up would otherwise answer the first
        // folder request of this one.
        m_server.clearFaults();
        m_server.clearRequests();
        // A new container also starts without the WebDAV account that another test saved, which
        // aWebDavGroupWithoutAnAccount() needs.
        m_container = std::make_unique<TestContainer>(m_server.settings());
    }

    void cleanup() { m_container.reset(); }

    void anFshareFolderLinkGivesItsFilesAndSubFolders()
    {
        const ResolverResult result = await(resolver()->resolveFolderUrl("https://www.fshare.vn/folder/SALTMARSH22"));
        const QJsonArray items = listed("SALTMARSH22");

        QCOMPARE(result.files.size(), 2);
        for (const MediaFile &file : result.files) {
            // Each file is matched by name with the server's own entry, so the check does not
            // depend on the order of the files.
            const QString code = linkCodeOf(items, file.name);
            QVERIFY(!code.isEmpty());
            QCOMPARE(file.path, "fshare:file:" + code);
            QCOMPARE(file.id, MediaGroup::idFromPath(file.path));
            QCOMPARE(file.format, FileFormat::mkv);
            QVERIFY(file.size > 0);
            // A file leaves its server key unset, while the group below carries one that is set
            // but empty; code that tests for the key has to know the difference.
            QVERIFY(!file.serverKey);
        }
        QCOMPARE(result.groups.size(), 1);
        const MediaGroup &trailers = result.groups.at(0);
        QCOMPARE(trailers.name, QStringLiteral("Trailers"));
        QCOMPARE(trailers.folderPath, "fshare:folder:" + linkCodeOf(items, "Trailers"));
        QCOMPARE(trailers.id, MediaGroup::idFromPath(trailers.folderPath));
        QCOMPARE(trailers.serverKey, QString(""));
        QVERIFY(!trailers.isMovie);
    }

    // The folder's own files and those of its sub-folders, sorted; each folder listed once.
    void anFshareGroupListsItsSubFoldersToo()
    {
        // A group is flattened, unlike the folder link above: two films from the folder itself and
        // the clip from its Trailers sub-folder come back as one list.
        const EpisodesPage page = await(resolver()->listEpisodesPage(groupAt("fshare:folder:SALTMARSH22")));
        QCOMPARE(namesOf(page.episodes), (QStringList{"Saltmarsh.2022.1080p.BluRay.mkv",
                                                      "Saltmarsh.2022.Protected.1080p.mkv", "Saltmarsh.Trailer.mp4"}));
        QVERIFY(!page.nextSkipToken);
        // One request for the folder and one for Trailers. A third would mean that a folder was
        // listed twice.
        QCOMPARE(m_server.requests("/fshare-web/").size(), 2);
    }

    void aLargeFshareFolderGivesItsFirstHundred()
    {
        // A folder with more entries than one page holds gives 100 episodes, starting with E001.
        const EpisodesPage page = await(resolver()->listEpisodesPage(groupAt("fshare:folder:ARCHIVEBOX1")));
        QCOMPARE(page.episodes.size(), 100);
        QCOMPARE(page.episodes.first().name, QStringLiteral("Archive.Box.E001.mp4"));
    }

    void fshareEntryRules()
    {
        // The entries cover the host's loose typing and what is left out. A type of 0 means a
        // folder, as number or as text, and an entry without a type counts as a file. The entry
        // without a link code, the one with a leading dot and the text file are dropped.
        // Folder.mkv stays a folder despite its ending.
        const QJsonArray items{
            QJsonObject{{"name", "Phần 2"}, {"linkcode", "F2"}, {"type", "0"}},
            QJsonObject{{"name", "Phần 3"}, {"linkcode", "F3"}, {"type", 0}},
            QJsonObject{{"name", "a.mkv"}, {"linkcode", "A1"}, {"type", 1}, {"size", "123"}},
            QJsonObject{{"name", "c.mkv"}, {"linkcode", "C1"}, {"type", "1"}, {"size", 5}},
            QJsonObject{{"name", "d.mp4"}, {"linkcode", "D1"}, {"size", "12 MB"}},
            QJsonObject{{"name", "no-code.mkv"}, {"linkcode", ""}, {"type", 1}},
            QJsonObject{{"name", ".hidden.mkv"}, {"linkcode", "H1"}, {"type", 1}},
            QJsonObject{{"name", "notes.txt"}, {"linkcode", "N1"}, {"type", 1}},
            QJsonObject{{"name", "Folder.mkv"}, {"linkcode", "F4"}, {"type", 0}},
        };
        // Replaces the server's next folder reply, once, with the entries above, so the code XYZ
        // need not exist in the demo data.
        m_server.addFault({{"path", "/fshare-web/api/v3/files/folder"}, {"status", 200},
                           {"body", QJsonObject{{"items", items}}}, {"times", 1}});
        const ResolverResult result = await(resolver()->resolveFolderUrl("https://www.fshare.vn/folder/XYZ"));
        QStringList files;
        for (const MediaFile &f : result.files)
            files.append(f.path + " " + QString::number(f.size));
        // Path and size are checked as one string. The text "123" is read as 123, while "12 MB" is
        // not a number and gives 0, without costing the file its place.
        QCOMPARE(files, (QStringList{"fshare:file:A1 123", "fshare:file:C1 5", "fshare:file:D1 0"}));
        QStringList groups;
        for (const MediaGroup &g : result.groups)
            groups.append(g.name + " " + g.folderPath);
        // The groups keep the order of the reply, and names with Vietnamese letters come through
        // unchanged.
        QCOMPARE(groups, (QStringList{"Phần 2 fshare:folder:F2", "Phần 3 fshare:folder:F3", "Folder.mkv fshare:folder:F4"}));
    }

    void anFshareFailureReachesTheCaller()
    {
        QVERIFY(failureOf<NotFoundException>(resolver()->listEpisodesPage(groupAt("fshare:folder:NOSUCHCODE"))));
        // A sub-folder that cannot be listed fails the whole group.
        const QJsonArray items{QJsonObject{{"name", "a.mkv"}, {"linkcode", "A1"}, {"type", 1}},
                               QJsonObject{{"name", "Gone"}, {"linkcode", "NOSUCHCODE"}, {"type", 0}}};
        // The made-up reply serves only the first listing. The request for the sub-folder then
        // reaches the real handler, which does not know NOSUCHCODE, and a.mkv is lost along with
        // the rest of the page.
        m_server.addFault({{"path", "/fshare-web/api/v3/files/folder"}, {"status", 200},
                           {"body", QJsonObject{{"items", items}}}, {"times", 1}});
        QVERIFY(failureOf<NotFoundException>(resolver()->listEpisodesPage(groupAt("fshare:folder:XYZ"))));
        // One request for the unknown folder at the top, then one for XYZ and one for its
        // sub-folder.
        QCOMPARE(m_server.requests("/fshare-web/").size(), 3);
    }

    // The folder's own video files only, sorted; sub-folders and other files left out.
    void aWebDavGroupListsItsFolder()
    {
        await((*m_container)->tokenStorage()->saveWebDavCredentials(m_dav.baseUrl(), "nas", "nas-pass-4"));
        const EpisodesPage page = await(resolver()->listEpisodesPage(groupAt("webdav:/Show")));
        // Sorting ignores case: by character code the capital S would come first and put episode 2
        // ahead of episode 1. The cover picture and the video in Extras are missing, as they
        // should be.
        QCOMPARE(namesOf(page.episodes), (QStringList{"show.S01E01.mp4", "Show.S01E02.mkv"}));
        QCOMPARE(page.episodes.at(0).path, QStringLiteral("webdav:/Show/show.S01E01.mp4"));
        QVERIFY(!page.nextSkipToken);
    }

    void aWebDavGroupWithoutAnAccount()
    {
        // The folder exists and the server is running, so the missing account is the only reason
        // to fail, and the caller gets a message meant for the user.
        const auto failure = failureOf<ApiException>(resolver()->listEpisodesPage(groupAt("webdav:/Show")));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Chưa cấu hình tài khoản WebDAV. Hãy vào Cài đặt để thiết lập."));
    }
};

QTEST_GUILESS_MAIN(HostFolderListingsTest)
#include "HostFolderListingsTest.moc"
