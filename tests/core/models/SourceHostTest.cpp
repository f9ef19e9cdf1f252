/*
 * Checks how a path and a server key are classified into a source host, and which kinds of file
 * count as downloadable. The addresses used for matching are built from settings with test URLs,
 * so the sample Drive and Graph links can be recognised by how they begin. The host rule is asked
 * through the free function, a MediaGroup and a MediaFile, which must agree. Separate tests cover
 * addresses that were never set and the file predicates, where an absent server key differs from
 * an empty one.
 */
#include "RecordFixtures.h"

#include "core/config/AppSettings.h"
#include "core/models/MediaGroup.h"
#include "core/models/SourceAddresses.h"

#include <QtTest>

using namespace RecordFixtures;

namespace {
// Starts from the defaults and replaces only the two base URLs that the sample links below are
// built on.
SourceAddresses testAddresses()
{
    AppSettings settings = AppSettings::defaults();
    settings.graphApiBaseUrl = QStringLiteral("https://graph.example.test");
    settings.googleDriveApiBaseUrl = QStringLiteral("https://drive-api.example.test");
    return SourceAddresses::fromSettings(settings);
}
const QString kDriveFile = QStringLiteral("https://drive-api.example.test/drive/v3/files/F1?alt=media&key=k");
const QString kGraphFile = QStringLiteral("https://graph.example.test/v1.0/shares/S/items/I/content");
} // namespace

// Qt Test stores column values as QVariant, so this type has to be declared before addColumn and
// QFETCH use it. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<SourceHost>)

class SourceHostTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addressesComeFromSettings()
    {
        const SourceAddresses a = testAddresses();
        QCOMPARE(a.graphBaseUrl, QStringLiteral("https://graph.example.test"));
        // The prefix is the configured base URL with "/drive/" appended.
        QCOMPARE(a.googleDriveDownloadPrefix, QStringLiteral("https://drive-api.example.test/drive/"));
    }

    void rule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("serverKey");
        QTest::addColumn<std::optional<SourceHost>>("expected");
        const std::optional<SourceHost> none;
        QTest::newRow("webdav") << "webdav:/Movies/A.mkv" << "" << std::optional(SourceHost::webdav);
        // Path prefixes are examined before the server key: with key "s1" the answer is still
        // webdav, not tavrin.
        QTest::newRow("webdav beats server key") << "webdav:/A" << "s1" << std::optional(SourceHost::webdav);
        QTest::newRow("pikpak file") << "pikpak:file:VN1" << "" << std::optional(SourceHost::pikpak);
        QTest::newRow("pikpak folder") << "pikpak:folder:VN2" << "" << std::optional(SourceHost::pikpak);
        QTest::newRow("fshare file") << "fshare:file:ABC" << "" << std::optional(SourceHost::fshare);
        QTest::newRow("fshare folder beats server key") << "fshare:folder:ABC" << "s1" << std::optional(SourceHost::fshare);
        QTest::newRow("onedrive group") << "onedrive:u!abc/ITEM" << "" << std::optional(SourceHost::onedrive);
        // A plain https link can also belong to a host, when it starts with a configured address;
        // compare the "direct address" row, which yields no host.
        QTest::newRow("graph content address") << kGraphFile << "" << std::optional(SourceHost::onedrive);
        QTest::newRow("gdrive group") << "gdrive:P/F" << "" << std::optional(SourceHost::gdrive);
        QTest::newRow("drive download address") << kDriveFile << "" << std::optional(SourceHost::gdrive);
        // A non-empty server key decides the host only when the path itself names none.
        QTest::newRow("back-end server path") << "/Movies/A/E01.mkv" << "7" << std::optional(SourceHost::tavrin);
        QTest::newRow("post group on a server") << "post:ABC" << "7" << std::optional(SourceHost::tavrin);
        QTest::newRow("local file") << "/home/u/Documents/Ciravo/A.mkv" << "" << none;
        QTest::newRow("direct address") << "https://cdn.example.test/a.mp4" << "" << none;
        // A prefix alone is not enough: "local:" and "url:" groups have no source host.
        QTest::newRow("local group") << "local:Breaking Bad" << "" << none;
        QTest::newRow("url group") << "url:Show" << "" << none;
        QTest::newRow("prefix is case sensitive") << "WEBDAV:/a" << "" << none;
    }
    void rule()
    {
        QFETCH(QString, path);
        QFETCH(QString, serverKey);
        QFETCH(std::optional<SourceHost>, expected);
        QCOMPARE(sourceHostFor(path, serverKey, testAddresses()), expected);

        // The group and the file must give the same answer as the free function for the same
        // inputs.
        MediaGroup g;
        g.folderPath = path;
        g.serverKey = serverKey;
        QCOMPARE(g.sourceHost(testAddresses()), expected);
        MediaFile f = minimalFile(path);
        // The file's key is optional, so an empty column is left unset here, while the group above
        // receives the empty string.
        if (!serverKey.isEmpty())
            f.serverKey = serverKey;
        QCOMPARE(f.sourceHost(testAddresses()), expected);
    }

    void unsetAddressesMatchNothing()
    {
        // Any string starts with the empty string, so a bare prefix test against an unset address
        // would claim this local path as a Drive file.
        const SourceAddresses empty;
        QCOMPARE(sourceHostFor(QStringLiteral("/local/a.mkv"), QString(), empty), std::nullopt);
        QVERIFY(!minimalFile(QStringLiteral("/local/a.mkv")).isGoogleDrive(empty));
        QVERIFY(!minimalFile(QStringLiteral("/local/a.mkv")).canDownload(empty));
    }

    void fileKinds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("serverKey"); // "<none>": absent
        QTest::addColumn<bool>("fshare");
        QTest::addColumn<bool>("pikpak");
        QTest::addColumn<bool>("webdav");
        QTest::addColumn<bool>("googleDrive");
        QTest::addColumn<bool>("canDownload");
        // A QString column cannot tell absent from empty in a readable way, so this marker text
        // stands for a key that is never assigned.
        const QString none = QStringLiteral("<none>");
        QTest::newRow("local file") << "/home/u/a.mkv" << none << false << false << false << false << false;
        // Differs from the row above only in having a key that is present but empty, and that
        // presence alone makes canDownload true.
        QTest::newRow("local file with empty server key") << "/home/u/a.mkv" << "" << false << false << false << false << true;
        QTest::newRow("server file") << "/Movies/a.mkv" << "7" << false << false << false << false << true;
        QTest::newRow("direct address") << "https://cdn.example.test/a.mp4" << none << false << false << false << false << false;
        QTest::newRow("fshare file") << "fshare:file:ABC" << none << true << false << false << false << true;
        // The host rule assigns this path to fshare, but isFshare accepts only the file form, and
        // a folder cannot be downloaded.
        QTest::newRow("fshare folder is no fshare file") << "fshare:folder:ABC" << none << false << false << false << false << false;
        QTest::newRow("pikpak file") << "pikpak:file:VN" << none << false << true << false << false << true;
        QTest::newRow("webdav file") << "webdav:/a.mkv" << none << false << false << true << false << true;
        QTest::newRow("drive file") << kDriveFile << none << false << false << false << true << true;
        // Although the host rule recognises this link as onedrive, it is not downloadable without
        // a server key, unlike the Drive link above.
        QTest::newRow("onedrive file without key") << kGraphFile << none << false << false << false << false << false;
    }
    void fileKinds()
    {
        QFETCH(QString, path);
        QFETCH(QString, serverKey);
        MediaFile f = minimalFile(path);
        if (serverKey != QLatin1String("<none>"))
            f.serverKey = serverKey;
        // QTEST compares with the row's column of the given name, so these strings must match the
        // names in fileKinds_data.
        QTEST(f.isFshare(), "fshare");
        QTEST(f.isPikPak(), "pikpak");
        QTEST(f.isWebDav(), "webdav");
        QTEST(f.isGoogleDrive(testAddresses()), "googleDrive");
        QTEST(f.canDownload(testAddresses()), "canDownload");
    }
};

QTEST_GUILESS_MAIN(SourceHostTest)
#include "SourceHostTest.moc"
