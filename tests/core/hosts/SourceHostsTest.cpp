// The table of source hosts: one row per host, keys and fields that never collide, and the stores
// and the cloud codec reading each host's account through it (the accounts in a real Secret Service).

#include "core/hosts/SourceHosts.h"
#include "core/config/AppSettings.h"
#include "core/models/SourceAddresses.h"
#include "core/services/CloudDocumentCodec.h"
#include "core/storage/TokenStorage.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

using TestAwait::await;

Q_DECLARE_METATYPE(SourceHost)

namespace {

// Values for a host's account, one per field, told apart by host.
QStringList sampleAccount(const SourceHosts::Row &row)
{
    QStringList values;
    for (const QString &field : row.accountFields)
        values.append(row.label + QLatin1Char('-') + field + QStringLiteral("-ÿ1"));
    return values;
}

// Read while this file's own objects are set up, before main(): the table must already be whole.
const QStringList kFshareKeysAtStart = SourceHosts::of(SourceHost::fshare).credentialKeys;
const bool kWebDavHasAccountAtStart = SourceHosts::of(SourceHost::webdav).hasAccount();

} // namespace

class SourceHostsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyHostHasOneRowInOrder()
    {
        const auto hosts = enumValues<SourceHost>();
        QCOMPARE(SourceHosts::all().size(), qsizetype(hosts.size()));
        for (std::size_t i = 0; i < hosts.size(); ++i) {
            QCOMPARE(SourceHosts::all().at(qsizetype(i)).host, hosts[i]);
            QCOMPARE(SourceHosts::of(hosts[i]).host, hosts[i]);
            QVERIFY(!SourceHosts::of(hosts[i]).label.isEmpty());
        }
        QCOMPARE(kFshareKeysAtStart, SourceHosts::of(SourceHost::fshare).credentialKeys);
        QVERIFY(!kFshareKeysAtStart.isEmpty());
        QVERIFY(kWebDavHasAccountAtStart);
        QStringList withAccounts;
        for (const SourceHosts::Row *row : SourceHosts::withAccounts())
            withAccounts.append(row->label);
        QCOMPARE(withAccounts, (QStringList{"Fshare", "PikPak", "WebDAV"}));
    }

    // The name a file's host badge shows in its tooltip.
    void hostsAreNamedAsScreensShowThem_data()
    {
        QTest::addColumn<SourceHost>("host");
        QTest::addColumn<QString>("label");
        QTest::newRow("tavrin") << SourceHost::tavrin << QStringLiteral("Tavrin");
        QTest::newRow("onedrive") << SourceHost::onedrive << QStringLiteral("OneDrive");
        QTest::newRow("gdrive") << SourceHost::gdrive << QStringLiteral("Google Drive");
        QTest::newRow("fshare") << SourceHost::fshare << QStringLiteral("Fshare");
        QTest::newRow("pikpak") << SourceHost::pikpak << QStringLiteral("PikPak");
        QTest::newRow("webdav") << SourceHost::webdav << QStringLiteral("WebDAV");
    }
    void hostsAreNamedAsScreensShowThem()
    {
        QFETCH(SourceHost, host);
        QFETCH(QString, label);
        QCOMPARE(SourceHosts::of(host).label, label);
    }

    // An account's values line up with every list of keys and fields of its host; no key of the
    // secure store, no preferences flag and no cloud field serves two purposes.
    void keysAndFieldsNeverCollide()
    {
        QSet<QString> secureKeys, cloudFields;
        int secureCount = 0, cloudCount = 0;
        for (const SourceHosts::Row *row : SourceHosts::withAccounts()) {
            const qsizetype n = row->accountFields.size();
            QCOMPARE(row->credentialKeys.size(), n);
            QCOMPARE(row->suggestionKeys.size(), n);
            QCOMPARE(row->cloudFields.size(), n);
            QVERIFY(!row->credentialCheckKey.isEmpty());
            for (const QStringList &keys : {row->credentialKeys, row->sessionKeys, row->suggestionKeys,
                                            QStringList{row->credentialCheckKey}}) {
                secureCount += int(keys.size());
                secureKeys.unite(QSet<QString>(keys.begin(), keys.end()));
            }
            cloudCount += int(n);
            cloudFields.unite(QSet<QString>(row->cloudFields.begin(), row->cloudFields.end()));
        }
        QCOMPARE(int(secureKeys.size()), secureCount);
        QCOMPARE(int(cloudFields.size()), cloudCount);
        QVERIFY(!cloudFields.contains("files") && !cloudFields.contains("groups"));
    }

    // A path that begins with a host's scheme belongs to that host; files and groups of a host
    // carry its scheme.
    void pathsFindTheirHost()
    {
        const SourceAddresses addresses = SourceAddresses::fromSettings(AppSettings::defaults());
        for (const SourceHosts::Row &row : SourceHosts::all()) {
            for (const QString &prefix : {row.filePrefix, row.folderPrefix}) {
                if (prefix.isEmpty())
                    continue;
                QVERIFY2(prefix.startsWith(row.scheme), qPrintable(prefix));
                QCOMPARE(sourceHostFor(prefix + "X1", QString(), addresses), std::optional<SourceHost>(row.host));
            }
        }
    }

    // Every account host's account goes through the secure store by its row and comes back the
    // same through the named forms; deleting it also ends the host's session.
    void accountsThroughTheStore()
    {
        TestContainer container;
        TokenStorage *storage = container->tokenStorage();
        for (const SourceHosts::Row *row : SourceHosts::withAccounts()) {
            const QStringList values = sampleAccount(*row);
            await(storage->saveAccount(row->host, values));
            QCOMPARE(await(storage->getAccount(row->host)), std::optional<QStringList>(values));
            await(storage->saveSuggestedAccount(row->host, values));
            QCOMPARE(await(storage->getSuggestedAccount(row->host)), std::optional<QStringList>(values));
        }
        const auto fshare = await(storage->getFshareCredentials());
        QVERIFY(fshare);
        QCOMPARE(fshare->values(), sampleAccount(SourceHosts::of(SourceHost::fshare)));
        const auto webdav = await(storage->getSuggestedWebDavCredentials());
        QVERIFY(webdav);
        QCOMPARE(webdav->serverUrl, sampleAccount(SourceHosts::of(SourceHost::webdav)).at(0));
        QCOMPARE(webdav->password, sampleAccount(SourceHosts::of(SourceHost::webdav)).at(2));

        await(storage->savePikPakSession("token-1"));
        await(storage->deleteAccount(SourceHost::pikpak));
        QVERIFY(!await(storage->getAccount(SourceHost::pikpak)));
        QVERIFY(!await(storage->getPikPakSession()));
        QVERIFY(await(storage->getAccount(SourceHost::fshare))); // other hosts untouched
        await(storage->deleteSuggestedAccount(SourceHost::webdav));
        QVERIFY(!await(storage->getSuggestedWebDavCredentials()));
    }

    // The cloud document carries each account under its host's fields, and reads them back.
    void accountsThroughTheCloudDocument()
    {
        CloudCredentials accounts;
        for (const SourceHosts::Row *row : SourceHosts::withAccounts())
            accounts.insert(row->host, sampleAccount(*row));
        const QJsonObject fields =
            QJsonDocument::fromJson(CloudDocumentCodec::pushBody({}, {}, accounts)).object().value("fields").toObject();
        for (const SourceHosts::Row *row : SourceHosts::withAccounts()) {
            for (qsizetype i = 0; i < row->cloudFields.size(); ++i)
                QCOMPARE(fields.value(row->cloudFields.at(i)).toObject().value("stringValue").toString(),
                         sampleAccount(*row).at(i));
        }
        QCOMPARE(CloudDocumentCodec::credentialsFromFields(fields), accounts);

        CloudCredentials onlyWebDav;
        onlyWebDav.insert(SourceHost::webdav, sampleAccount(SourceHosts::of(SourceHost::webdav)));
        QCOMPARE(CloudDocumentCodec::updateMask(onlyWebDav),
                 QStringList({"groups", "files"}) + SourceHosts::of(SourceHost::webdav).cloudFields);
    }
};

QTEST_GUILESS_MAIN(SourceHostsTest)
#include "SourceHostsTest.moc"
