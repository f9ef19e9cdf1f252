// The settings screen's account actions on a real secure store and the development back end:
// what signing out removes and what it keeps, account deletion, and a failed deletion.

#include "app/AppContainer.h"
#include "app/QmlServices.h"
#include "core/services/AuthService.h"
#include "core/services/FirebaseSyncService.h"
#include "core/services/FshareVipSession.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/AsyncValue.h"
#include "features/home/HomeNotifier.h"
#include "features/settings/AccountActions.h"
#include "support/DevServer.h"
#include "support/LibraryFixtures.h"
#include "support/SecretServiceControl.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using TestAwait::await;

namespace {
const QString kEmail = QStringLiteral("settings-user@ciravo.test");
const QString kPassword = QStringLiteral("settings-pass-1");
} // namespace

class AccountActionsTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<TestContainer> m_container;
    std::unique_ptr<AccountActions> m_actions;

    AppContainer *c() { return m_container->get(); }
    TokenStorage *tokens() { return c()->tokenStorage(); }

    // A signed-in device with a library, every host account and its suggestion, and an Fshare
    // session in memory; the credential entries have been read.
    void fillDevice()
    {
        await(c()->authService()->loginWithFirebase(kEmail, kPassword));
        QVERIFY(await(c()->firebaseSync()->ensureSignedIn()));
        await(tokens()->saveFshareCredentials(QStringLiteral("fs@ciravo.test"), QStringLiteral("fs-pass")));
        await(tokens()->saveSuggestedFshareCredentials(QStringLiteral("fs2@ciravo.test"), QStringLiteral("fs-pass2")));
        await(tokens()->savePikPakCredentials(QStringLiteral("pp@ciravo.test"), QStringLiteral("pp-pass")));
        await(tokens()->saveSuggestedPikPakCredentials(QStringLiteral("pp2@ciravo.test"), QStringLiteral("pp-pass2")));
        await(tokens()->saveWebDavCredentials(QStringLiteral("http://127.0.0.1:9/dav"), QStringLiteral("nas"),
                                              QStringLiteral("nas-pass")));
        await(tokens()->saveSuggestedWebDavCredentials(QStringLiteral("http://127.0.0.1:9/dav2"), QStringLiteral("nas2"),
                                                       QStringLiteral("nas-pass2")));
        await(c()->fshareSession()->adopt({QStringLiteral("session-1"), QStringLiteral("fs-token")}));
        QVERIFY(await(c()->fshareCredentials()->get()));
        QVERIFY(await(c()->pikpakCredentials()->get()));
        QVERIFY(await(c()->fshareSuggestedCredentials()->get()));
        QVERIFY(await(c()->pikpakSuggestedCredentials()->get()));
        QVERIFY(await(c()->webdavCredentials()->get()));
        TestAwait::await(c()->home()->initInBackground());
        c()->home()->addFiles({LibraryFixtures::film(QStringLiteral("Film A.mkv"))});
        c()->home()->addGroups({LibraryFixtures::series(QStringLiteral("Series B"))});
        QCOMPARE(c()->home()->state().movieFiles().size(), 1);
    }

    // What every way of leaving the account clears, and what it keeps.
    void verifyClearedKeepingWebDav()
    {
        QCOMPARE(await(tokens()->getFshareCredentials()), std::nullopt);
        QCOMPARE(await(tokens()->getSuggestedFshareCredentials()), std::nullopt);
        QCOMPARE(await(tokens()->getPikPakCredentials()), std::nullopt);
        QCOMPARE(await(tokens()->getSuggestedPikPakCredentials()), std::nullopt);
        // The entries the screens watch are read again, not served from before.
        QCOMPARE(await(c()->fshareCredentials()->get()), std::nullopt);
        QCOMPARE(await(c()->pikpakCredentials()->get()), std::nullopt);
        QCOMPARE(await(c()->fshareSuggestedCredentials()->get()), std::nullopt);
        QCOMPARE(await(c()->pikpakSuggestedCredentials()->get()), std::nullopt);
        QVERIFY(!c()->fshareSession()->current());
        // WebDAV stays.
        const auto webdav = await(tokens()->getWebDavCredentials());
        QVERIFY(webdav);
        QCOMPARE(webdav->serverUrl, QStringLiteral("http://127.0.0.1:9/dav"));
        QVERIFY(await(tokens()->getSuggestedWebDavCredentials()));
        QVERIFY(await(c()->webdavCredentials()->get()));
        // The library and the watch history of this device are gone.
        QVERIFY(c()->home()->state().movieFiles().isEmpty());
        QVERIFY(c()->home()->state().tvGroups().isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void init()
    {
        m_server.addIdentityUser(kEmail, kPassword);
        m_container = std::make_unique<TestContainer>(m_server.settings());
        m_actions.reset(AccountActionsSingleton::create(nullptr, nullptr)); // wired as the program wires it
    }

    void cleanup()
    {
        m_actions.reset();
        m_container.reset();
    }

    void signingOutKeepsOnlyWebDav()
    {
        fillDevice();
        QSignalSpy signedOut(m_actions.get(), &AccountActions::signedOut);
        m_actions->signOut();
        QVERIFY(m_actions->busy());
        QVERIFY(signedOut.wait(10000));
        QCOMPARE(signedOut.at(0).at(0).toBool(), false); // nothing of the session was kept
        QVERIFY(!m_actions->busy());
        QCOMPARE(await(tokens()->getToken()), std::nullopt);
        QVERIFY(!c()->firebaseSync()->cachedUid()); // the cloud sign-in is forgotten
        verifyClearedKeepingWebDav();
    }

    void deletingTheAccountRemovesItEverywhere()
    {
        fillDevice();
        QSignalSpy deleted(m_actions.get(), &AccountActions::accountDeleted);
        QSignalSpy failed(m_actions.get(), &AccountActions::deleteFailed);
        m_actions->deleteAccount();
        QVERIFY(deleted.wait(10000));
        QCOMPARE(failed.size(), 0);
        QCOMPARE(await(tokens()->getToken()), std::nullopt);
        QVERIFY(!c()->firebaseSync()->cachedUid());
        verifyClearedKeepingWebDav();
        // The identity service no longer knows the account.
        TestContainer again(m_server.settings());
        bool refused = false;
        try {
            await(again->authService()->loginWithFirebase(kEmail, kPassword));
        } catch (const AuthException &) {
            refused = true;
        }
        QVERIFY(refused);
    }

    // A deletion that throws reports why, and clears nothing.
    void aFailedDeletionIsReported()
    {
        TokenStorage *storage = tokens();
        AccountActions actions({
            .tokens = storage,
            .auth = nullptr, // the service is gone: the deletion cannot run
            .sync = c()->firebaseSync(),
            .clearVipSessions = [] { QFAIL("nothing may be cleared"); },
            .invalidateVipAccounts = [] {},
            .clearLibrary = [] { QFAIL("nothing may be cleared"); },
        });
        QSignalSpy failed(&actions, &AccountActions::deleteFailed);
        actions.deleteAccount();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("the account service is gone"));
        QVERIFY(!actions.busy());
    }

    // Clearing alone keeps the session.
    void clearingDataKeepsTheSession()
    {
        fillDevice();
        QSignalSpy cleared(m_actions.get(), &AccountActions::dataCleared);
        m_actions->clearVipAndLibraryData();
        QVERIFY(cleared.wait(10000));
        QVERIFY(await(tokens()->getToken()));
        verifyClearedKeepingWebDav();
    }

    // The keychain breaks after the sign-in (its service ends and something else holds its name):
    // every delete is refused. The sign-out still ends the session, now and after a restart, and
    // says that the keychain kept the sign-in; once a keychain answers again, the kept token is
    // still never read. Last here: the process's keychain connection stays spoilt afterwards.
    void signingOutWhileTheKeychainRefusesToDeleteSaysSo()
    {
        await(c()->authService()->loginWithFirebase(kEmail, kPassword));
        QVERIFY(await(tokens()->getToken()));

        std::unique_ptr<QProcess> broken = SecretServiceControl::breakService();
        QVERIFY(broken);
        QSignalSpy signedOut(m_actions.get(), &AccountActions::signedOut);
        m_actions->signOut();
        QVERIFY(signedOut.wait(10000));
        QCOMPARE(signedOut.at(0).at(0).toBool(), true);
        QCOMPARE(await(tokens()->getToken()), std::nullopt);
        m_container->restart();
        QCOMPARE(await(tokens()->getToken()), std::nullopt);

        QVERIFY(SecretServiceControl::endBrokenService(std::move(broken)));
        QVERIFY(SecretServiceControl::unlockLoginKeyring());
        m_container->restart();
        QCOMPARE(await(tokens()->getToken()), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(AccountActionsTest)
#include "AccountActionsTest.moc"
