// The PikPak drive as the resolver holds it: the access token kept, stored, restored and renewed by
// one sign-in, folder pages as library records, folder groups (also ones synced from another device)
// and play addresses. Against the development back end's PikPak stand-in, with the account and the
// token in a real Secret Service; what the host saw is read from the server's request log.

#include "core/net/ApiExceptions.h"
#include "core/services/PikPakFolders.h"
#include "core/services/PikPakVipSession.h"
#include "core/services/ResolverService.h"
#include "core/storage/TokenStorage.h"
#include "support/DevServer.h"
#include "support/RecordNames.h"
#include "support/SessionTestSupport.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QTest>

using TestAwait::await;
using TestAwait::failureOf;
using TestRecords::namesOf;

namespace {

const QString kEmail = QStringLiteral("pikpak@ciravo.test");
const QString kPassword = QStringLiteral("pikpak-pass-123");
const QString kNotConfigured = QStringLiteral("Chưa cấu hình tài khoản PikPak VIP. Hãy vào Cài đặt để thiết lập.");

// A folder group as it arrives from another device: only its path and the fields derived from it.
MediaGroup syncedGroup(const QString &folderPath)
{
    MediaGroup group;
    group.folderPath = folderPath;
    group.id = MediaGroup::idFromPath(folderPath);
    group.name = QStringLiteral("synced");
    group.addedAt = QDateTime::currentDateTime();
    return group;
}

MediaFile fileAt(const QString &path)
{
    MediaFile file;
    file.path = path;
    file.id = MediaGroup::idFromPath(path);
    file.name = path.section(QLatin1Char('/'), -1);
    return file;
}

} // namespace

class PikPakDriveTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    BackendTestProfile m_profile;
    // Ids of the demo drive, read once.
    QString m_series, m_ember, m_movies, m_box;
    QMap<QString, QString> m_episodes; // name -> "pikpak:file:<id>"

    ResolverService *resolver() { return (*m_profile.container)->resolverService(); }
    TokenStorage *storage() { return (*m_profile.container)->tokenStorage(); }
    int signIns() { return m_server.requests("/pikpak-user/v1/auth/signin").size(); }
    int listings() { return m_server.requests("/pikpak-drive/drive/v1/files").size() - linkRequests(); }
    int linkRequests() { return m_server.requests("/pikpak-drive/drive/v1/files/").size(); }

    void storeAccount(const QString &password = kPassword)
    {
        await(storage()->savePikPakCredentials(kEmail, password));
    }
    std::optional<QString> storedToken()
    {
        const std::optional<QString> token = await(storage()->getPikPakSession());
        if (token)
            m_profile.secrets.keep(*token);
        return token;
    }
    PikPakFolderPage list(const QString &folderId, std::optional<QString> pageToken = {})
    {
        return await(resolver()->listPikPakDriveFolder(folderId, pageToken));
    }
    QString folderIdOf(const PikPakFolderPage &page, const QString &name)
    {
        for (const MediaGroup &g : page.groups) {
            if (g.name == name)
                return g.folderPath.mid(QStringLiteral("pikpak:folder:").size());
        }
        return {};
    }
    QString play(const QString &path)
    {
        const QString link = await(resolver()->getPlayUrl(fileAt(path)));
        m_profile.secrets.keep(QUrl(link).path()); // a signed ticket
        return link;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_profile.begin(m_server);
        storeAccount();
        const PikPakFolderPage root = list("");
        m_series = folderIdOf(root, "Series");
        m_movies = folderIdOf(root, "Movies");
        m_box = folderIdOf(root, "Drama.Box");
        m_ember = folderIdOf(list(m_series), "Ember.Coast.S01");
        for (const MediaFile &f : list(m_ember).files)
            m_episodes.insert(f.name, f.path);
        QVERIFY(!m_series.isEmpty() && !m_movies.isEmpty() && !m_box.isEmpty() && !m_ember.isEmpty());
        QCOMPARE(m_episodes.size(), 5);
        storedToken();
        m_profile.end();
    }

    void init()
    {
        m_profile.begin(m_server);
        m_server.expireTokens("pikpak");
        m_profile.secrets.keep(kPassword);
    }

    void cleanup() { m_profile.end(); }

    // Sub-folders become groups, videos files; hidden, trashed and other files are left out.
    void aFolderPageAsRecords()
    {
        storeAccount();
        const PikPakFolderPage root = list("");
        QCOMPARE(namesOf(root.groups), (QStringList{"Drama.Box", "Movies", "Series"}));
        for (const MediaGroup &g : root.groups) {
            QVERIFY(g.folderPath.startsWith("pikpak:folder:"));
            QCOMPARE(g.id, MediaGroup::idFromPath(g.folderPath));
            QCOMPARE(g.serverKey, QString(""));
            QVERIFY(!g.isMovie);
        }
        QVERIFY(root.files.isEmpty());
        QVERIFY(!root.nextPageToken);

        const PikPakFolderPage movies = list(m_movies);
        QCOMPARE(namesOf(movies.files), QStringList{"Glass.Orchard.2021.1080p.mkv"});
        const MediaFile &film = movies.files.at(0);
        QVERIFY(film.path.startsWith("pikpak:file:"));
        QCOMPARE(film.id, MediaGroup::idFromPath(film.path));
        QVERIFY(film.size > 0);
        QCOMPARE(film.format, FileFormat::mkv);
        QCOMPARE(film.category, FileCategory::movie);
        QVERIFY(!film.serverKey);
    }

    void itemsToFiles_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("path"); // empty: no file
        QTest::addColumn<qint64>("size");
        QTest::newRow("video, size as text") << QJsonObject{{"id", "F1"}, {"name", "a.mkv"}, {"kind", "drive#file"}, {"size", "123"}}
                                             << "pikpak:file:F1" << qint64(123);
        QTest::newRow("video, size as number") << QJsonObject{{"id", "F2"}, {"name", "b.MP4"}, {"size", 7}} << "pikpak:file:F2" << qint64(7);
        QTest::newRow("size 12.5 is 0") << QJsonObject{{"id", "F3"}, {"name", "c.mkv"}, {"size", "12.5"}} << "pikpak:file:F3" << qint64(0);
        QTest::newRow("not a video") << QJsonObject{{"id", "F4"}, {"name", "notes.txt"}, {"kind", "drive#file"}} << "" << qint64(0);
        QTest::newRow("a folder named like a video") << QJsonObject{{"id", "F5"}, {"name", "x.mkv"}, {"kind", "drive#folder"}} << "" << qint64(0);
        QTest::newRow("hidden") << QJsonObject{{"id", "F6"}, {"name", ".x.mkv"}} << "" << qint64(0);
        QTest::newRow("no id") << QJsonObject{{"name", "x.mkv"}} << "" << qint64(0);
    }

    void itemsToFiles()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QString, path);
        QFETCH(qint64, size);
        const std::optional<MediaFile> file = PikPakFolders::_pikpakItemToFile(item, QDateTime::currentDateTime());
        QCOMPARE(bool(file), !path.isEmpty());
        if (file) {
            QCOMPARE(file->path, path);
            QCOMPARE(file->size, size);
            QCOMPARE(file->id, MediaGroup::idFromPath(path));
        }
    }

    void withoutAnAccountNothingIsAsked()
    {
        const auto failure = failureOf<ApiException>(resolver()->listPikPakDriveFolder(""));
        QVERIFY(failure);
        QCOMPARE(failure->message(), kNotConfigured);
        const auto play = failureOf<ApiException>(resolver()->getPlayUrl(fileAt(m_episodes.first())));
        QVERIFY(play);
        QCOMPARE(play->message(), kNotConfigured);
        QCOMPARE(m_server.requests("/pikpak-").size(), 0);
    }

    // One sign-in; the token is stored and serves the next requests, also after a restart.
    void signsInOnceThenKeepsTheToken()
    {
        storeAccount();
        list("");
        list(m_movies);
        QCOMPARE(signIns(), 1);
        QCOMPARE(listings(), 2);
        const std::optional<QString> token = storedToken();
        QVERIFY(token);
        QCOMPARE(resolver()->pikpakSession()->current(), token); // still kept after serving twice

        m_profile.container->restart();
        m_server.clearRequests();
        list("");
        QCOMPARE(signIns(), 0);
        resolver()->clearVipSessions();
        QVERIFY(!resolver()->pikpakSession()->current());
        play(m_episodes.first());
        QCOMPARE(signIns(), 0);
        QCOMPARE(await(storage()->getPikPakSession()), token);
    }

    // A rejected token: one failing listing, one sign-in, one listing that succeeds; the new
    // token stored.
    void aStaleTokenCostsOneSignInAndOneRetry()
    {
        storeAccount();
        await(storage()->savePikPakSession(m_profile.secrets.keep("stale-pikpak-token")));
        const PikPakFolderPage page = list(m_movies);
        QCOMPARE(namesOf(page.files), QStringList{"Glass.Orchard.2021.1080p.mkv"});
        QCOMPARE(listings(), 2);
        QCOMPARE(signIns(), 1);
        const std::optional<QString> renewed = storedToken();
        QVERIFY(renewed && *renewed != QStringLiteral("stale-pikpak-token"));
        QCOMPARE(resolver()->pikpakSession()->current(), renewed);
    }

    // A listing that fails again after the fresh sign-in ends with the second failure.
    void aSecondFailureEndsTheListing()
    {
        storeAccount();
        list("");
        m_server.clearRequests();
        QVERIFY(failureOf<NotFoundException>(resolver()->listPikPakDriveFolder("NoSuchFolder")));
        QCOMPARE(listings(), 2);
        QCOMPARE(signIns(), 1);
    }

    void aWrongPasswordIsTheHostsRefusal()
    {
        storeAccount("not-the-password");
        m_profile.secrets.keep("not-the-password");
        const auto failure = failureOf<ApiException>(resolver()->listPikPakDriveFolder(""));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Sai tài khoản hoặc mật khẩu PikPak"));
        QVERIFY(!storedToken());
    }

    // A folder of 150 items: its episodes are the first page of 100, sorted, in one listing.
    void aFolderGroupReadsOnlyTheFirstPage()
    {
        storeAccount();
        const EpisodesPage page = await(resolver()->listEpisodesPage(syncedGroup("pikpak:folder:" + m_box)));
        QCOMPARE(page.episodes.size(), 100);
        QCOMPARE(page.episodes.first().name, QStringLiteral("Drama.Box.E001.mp4"));
        QCOMPARE(page.episodes.last().name, QStringLiteral("Drama.Box.E100.mp4"));
        QVERIFY(!page.nextSkipToken);
        QCOMPARE(listings(), 1);
        QVERIFY(!m_server.requests("/pikpak-drive/drive/v1/files").at(0).toObject().value("query").toObject().contains("page_token"));
    }

    // A group synced from another device lists through the drive: the folder's own videos and
    // those of its direct sub-folders, sorted; deeper folders are not visited.
    void aSyncedFolderGroupListsItsSubFolders()
    {
        storeAccount();
        const EpisodesPage series = await(resolver()->listEpisodesPage(syncedGroup("pikpak:folder:" + m_series)));
        QCOMPARE(namesOf(series.episodes), (QStringList{"Ember.Coast.S01E01.mp4", "Ember.Coast.S01E02.mp4",
                                                        "Ember.Coast.S01E03.mp4", "Ember.Coast.S01E04.mp4",
                                                        "Ember.Coast.S01E05.mp4"}));
        QCOMPARE(listings(), 2);

        const EpisodesPage root = await(resolver()->listEpisodesPage(syncedGroup("pikpak:folder:")));
        QVERIFY(!namesOf(root.episodes).contains("Ember.Coast.S01E01.mp4")); // two levels down
        QVERIFY(namesOf(root.episodes).contains("Glass.Orchard.2021.1080p.mkv"));
    }

    void playsAFile()
    {
        storeAccount();
        const QString link = play(m_episodes.value("Ember.Coast.S01E02.mp4"));
        QVERIFY2(link.startsWith(m_server.baseUrl() + "/files/"), qPrintable(link));
        QCOMPARE(m_server.call("GET", link.mid(m_server.baseUrl().size())).status, 200);
        QCOMPARE(signIns(), 1);
        QCOMPARE(linkRequests(), 1);
    }

    // A stored token the host rejects: one failing link request, one sign-in, one that succeeds.
    void aStaleTokenCostsOneSignInWhenPlaying()
    {
        storeAccount();
        await(storage()->savePikPakSession(m_profile.secrets.keep("stale-pikpak-token-2")));
        play(m_episodes.value("Ember.Coast.S01E01.mp4"));
        QCOMPARE(linkRequests(), 2);
        QCOMPARE(signIns(), 1);
        QVERIFY(storedToken() != std::optional<QString>("stale-pikpak-token-2"));
    }

    // Failing twice ends with the second error, and the token is gone in memory and store.
    void aFileWithoutALinkFailsAfterOneRetry()
    {
        storeAccount();
        list("");
        QVERIFY(storedToken());
        m_server.clearRequests();
        const auto failure = failureOf<ApiException>(resolver()->getPlayUrl(fileAt(m_episodes.value("Ember.Coast.S01E04.mp4"))));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Không lấy được link phát PikPak"));
        QCOMPARE(linkRequests(), 2);
        QCOMPARE(signIns(), 1);
        QVERIFY(!resolver()->pikpakSession()->current());
        QVERIFY(!storedToken());
    }

    void anAdoptedTokenIsUsedAndStored()
    {
        const QString token =
            m_profile.secrets.keep(await((*m_profile.container)->apiClient()->loginPikPak(kEmail, kPassword)).accessToken);
        await(resolver()->pikpakSession()->adopt(token));
        QCOMPARE(storedToken(), std::optional<QString>(token));
        m_server.clearRequests();
        list(""); // no account stored: only the adopted token can serve
        QCOMPARE(signIns(), 0);
    }
};

QTEST_GUILESS_MAIN(PikPakDriveTest)
#include "PikPakDriveTest.moc"
