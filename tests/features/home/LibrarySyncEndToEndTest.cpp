// Two program profiles of one account against the development back end: sign-in on A, the library
// reaching B through a device login code and the start-up merge, host accounts becoming suggestions,
// pulls that wait for pushes, one-time-code sign-in, account deletion, and a library too large for
// the cloud document.

#include "core/services/AuthService.h"
#include "core/services/FirebaseSyncService.h"
#include "core/utils/AsyncValue.h"
#include "core/services/LoginCodeService.h"
#include "core/services/ServiceError.h"
#include "core/storage/PreferencesStore.h"
#include "core/storage/TokenStorage.h"
#include "features/home/HomeNotifier.h"
#include "features/home/LibraryCloudSync.h"
#include "core/library/LibraryStorage.h"
#include "features/login/LoginNotifier.h"
#include "support/StoredRows.h"
#include "support/CloudDocuments.h"
#include "support/DevServer.h"
#include "support/LibraryFixtures.h"
#include "support/TestSupport.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QSignalSpy>
#include <QTest>

using namespace LibraryFixtures;
using TestAwait::await;

class LibrarySyncEndToEndTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<TestContainer> m_a;
    std::unique_ptr<TestContainer> m_b;
    std::unique_ptr<LogCapture> m_log;
    QStringList m_secrets;
    int m_accounts = 0;

    struct Account {
        QString email;
        QString password;
    };

    Account newAccount()
    {
        ++m_accounts;
        Account account{QStringLiteral("viewer%1@ciravo.test").arg(m_accounts), QStringLiteral("pw-%1-Zq81").arg(m_accounts)};
        m_secrets.append(account.password);
        return account;
    }

    // Registers the account on a profile through the sign-in state machine.
    static void registerOn(TestContainer &profile, const Account &account)
    {
        LoginNotifier login(profile->authService(), profile->loginCodeService(), profile->tokenStorage());
        QSignalSpy succeeded(&login, &LoginNotifier::succeeded);
        login.goToRegister();
        login.setDisplayName(QStringLiteral("Viewer"));
        login.setEmail(account.email);
        login.setPassword(account.password);
        login.submitRegister();
        QVERIFY(succeeded.wait(10000));
    }

    // Signs a profile in with a code issued on another, signed-in profile.
    void signInWithCodeFrom(TestContainer &from, TestContainer &to)
    {
        const QString code = await(from->loginCodeService()->generateCode(*await(from->tokenStorage()->getToken()),
                                                                          await(from->tokenStorage()->getRefreshToken())));
        m_secrets.append(code);
        LoginNotifier login(to->authService(), to->loginCodeService(), to->tokenStorage());
        QSignalSpy succeeded(&login, &LoginNotifier::succeeded);
        login.submitDeviceCode(code.toLower());
        QVERIFY(succeeded.wait(10000));
    }

    static void startLibrary(TestContainer &profile)
    {
        QSignalSpy merged(profile->home(), &HomeNotifier::startupMergeFinished);
        TestAwait::await(profile->home()->initInBackground());
        QVERIFY(merged.wait(10000));
    }

    static void settlePushes(TestContainer &profile) { await(profile->home()->waitForPendingPush()); }

    CloudLibrary cloudOf(const Account &account)
    {
        const CloudDocuments docs = CloudDocuments::signIn(m_server, account.email, account.password);
        return CloudDocumentCodec::libraryFromFields(docs.fields(docs.appDocument()));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void init()
    {
        m_log = std::make_unique<LogCapture>();
        m_a = std::make_unique<TestContainer>(m_server.settings());
        m_b = std::make_unique<TestContainer>(m_server.settings());
        m_server.clearFaults();
    }

    void cleanup()
    {
        m_a.reset();
        m_b.reset();
        for (const QString &secret : std::as_const(m_secrets))
            QVERIFY2(!m_log->contains(secret), "a password or login code reached the log");
        m_log.reset();
    }

    void theLibraryTravelsToASecondDeviceThroughALoginCode()
    {
        const Account account = newAccount();
        registerOn(*m_a, account);
        startLibrary(*m_a); // a new account: no document yet, nothing merged
        QVERIFY((*m_a)->home()->state().movieFiles().isEmpty());

        // A adds films and a series, and has WebDAV and PikPak accounts of its own.
        await((*m_a)->tokenStorage()->saveWebDavCredentials(QStringLiteral("http://nas.local:5005"), QStringLiteral("me"),
                                                             QStringLiteral("dav-secret-1")));
        await((*m_a)->tokenStorage()->savePikPakCredentials(QStringLiteral("me@pikpak.test"), QStringLiteral("pp-secret-1")));
        m_secrets << QStringLiteral("dav-secret-1") << QStringLiteral("pp-secret-1");
        const MediaFile f1 = film(QStringLiteral("Alpha.2019.mkv"), 1);
        MediaFile local = film(QStringLiteral("home.mp4"), 2, QStringLiteral("/home/a/Documents/Ciravo/home.mp4"));
        local.serverKey.reset(); // a file of A's own
        const MediaGroup show = series(QStringLiteral("The Show"), 3, 3);
        (*m_a)->home()->addFiles({f1, local});
        (*m_a)->home()->addGroups({show});
        settlePushes(*m_a);
        QCOMPARE(idsOf(cloudOf(account).files), (QStringList{f1.id, local.id}));

        // B signs in with a code from A and starts: the merge brings A's library, paths re-based.
        const MediaFile onlyOnB = film(QStringLiteral("Beta.mkv"), 4);
        StoredRows((*m_b)->library()).write([&](LibraryDatabase &db) { LibraryRows::putFiles(db, {onlyOnB}); });
        // B's screens have already read its (empty) suggestions; the pull makes them read again.
        QCOMPARE(await((*m_b)->pikpakSuggestedCredentials()->get()), std::nullopt);
        signInWithCodeFrom(*m_a, *m_b);
        startLibrary(*m_b);
        QCOMPARE(await((*m_b)->pikpakSuggestedCredentials()->get()),
                 (EmailCredentials{QStringLiteral("me@pikpak.test"), QStringLiteral("pp-secret-1")}));
        QCOMPARE(await((*m_b)->tokenStorage()->getPikPakCredentials()), std::nullopt);
        const HomeState &b = (*m_b)->home()->state();
        QCOMPARE(idsOf(b.movieFiles()), (QStringList{onlyOnB.id, f1.id, local.id}));
        QCOMPARE(idsOf(b.tvGroups()), QStringList{show.id});
        QCOMPARE(b.movieFiles().last().path, m_b->documentsDir() + QStringLiteral("/Ciravo/home.mp4"));
        QCOMPARE(b.tvGroups().first().preloadedEpisodes->size(), 3);

        // A's host account is only a suggestion on B.
        QCOMPARE(await((*m_b)->tokenStorage()->getSuggestedWebDavCredentials()),
                 (WebDavCredentials{QStringLiteral("dav-secret-1"), QStringLiteral("http://nas.local:5005"), QStringLiteral("me")}));
        QCOMPARE(await((*m_b)->tokenStorage()->getWebDavCredentials()), std::nullopt);
        QCOMPARE(await((*m_b)->tokenStorage()->getSuggestedFshareCredentials()), std::nullopt);

        // B's own film reaches the cloud with B's next change, and A gets it after a sign-in merge.
        (*m_b)->home()->deleteGroups({});
        settlePushes(*m_b);
        await((*m_a)->home()->mergeFromCloud());
        QCOMPARE(idsOf((*m_a)->home()->state().movieFiles()), (QStringList{f1.id, local.id, onlyOnB.id}));

        // The code cannot be used a second time (a third profile tries the one B used).
        const QString used = m_secrets.last();
        TestContainer c(m_server.settings());
        QVERIFY(!await(c->loginCodeService()->consumeCode(used)));
    }

    void aPullStartedDuringAPushWaitsForIt()
    {
        const Account account = newAccount();
        registerOn(*m_a, account);
        startLibrary(*m_a);
        const MediaFile first = film(QStringLiteral("First.mkv"));
        (*m_a)->home()->addFiles({first});
        settlePushes(*m_a);

        // The next write is slow; a restore from the cloud started meanwhile must wait for it.
        m_server.addFault({{QStringLiteral("path"), QStringLiteral("/firestore")}, {QStringLiteral("method"), QStringLiteral("PATCH")},
                           {QStringLiteral("delayMs"), 1500}, {QStringLiteral("times"), 1}});
        const MediaFile second = film(QStringLiteral("Second.mkv"));
        const MediaFile third = film(QStringLiteral("Third.mkv"));
        (*m_a)->home()->addFiles({second});
        (*m_a)->home()->addFiles({third}); // its push is not delayed, but it must not land first
        await((*m_a)->home()->syncFromCloud());
        QCOMPARE(idsOf((*m_a)->home()->state().movieFiles()), (QStringList{first.id, second.id, third.id}));
        QCOMPARE(idsOf(cloudOf(account).files), (QStringList{first.id, second.id, third.id}));

        // The same for the merge after a sign-in on the other profile.
        m_server.addFault({{QStringLiteral("path"), QStringLiteral("/firestore")}, {QStringLiteral("method"), QStringLiteral("PATCH")},
                           {QStringLiteral("delayMs"), 1000}, {QStringLiteral("times"), 1}});
        (*m_a)->home()->deleteFiles({first});
        await((*m_a)->home()->mergeFromCloud());
        QCOMPARE(idsOf((*m_a)->home()->state().movieFiles()), (QStringList{second.id, third.id}));
        QCOMPARE(idsOf(cloudOf(account).files), (QStringList{second.id, third.id}));
    }

    // A restore replaces the library with the cloud's and forgets the last opened file; a merge asked
    // for while one runs returns at once and adds nothing twice.
    void restoreReplacesAndMergesDoNotOverlap()
    {
        const Account account = newAccount();
        registerOn(*m_a, account);
        startLibrary(*m_a);
        const MediaFile inCloud = film(QStringLiteral("Cloud.mkv"));
        (*m_a)->home()->addFiles({inCloud});
        settlePushes(*m_a);

        signInWithCodeFrom(*m_a, *m_b);
        startLibrary(*m_b);
        HomeNotifier *b = (*m_b)->home();
        const MediaFile onlyOnB = film(QStringLiteral("Local.mkv"));
        b->addFiles({onlyOnB});
        b->recordFileOpened(onlyOnB);
        QVERIFY(b->state().lastOpenedFile());

        // Two merges close together: the first pull is slow, the second merge returns meanwhile.
        m_server.addFault({{"path", "/firestore"}, {"method", "GET"}, {"delayMs", 800}, {"times", 1}});
        bool firstDone = false;
        auto first = [&]() -> QCoro::Task<> {
            co_await b->mergeFromCloud();
            firstDone = true;
        };
        first();
        await(b->mergeFromCloud());
        QVERIFY(!firstDone);
        QTRY_VERIFY_WITH_TIMEOUT(firstDone, 10000);
        QCOMPARE(idsOf(b->state().movieFiles()), (QStringList{inCloud.id, onlyOnB.id}));

        // The restore: B's own film has reached the cloud with B's pushes, so the cloud's list is
        // the whole library; the last opened file and its progress are gone.
        settlePushes(*m_b);
        await(b->syncFromCloud());
        QCOMPARE(idsOf(b->state().movieFiles()), idsOf(cloudOf(account).files));
        QVERIFY(!b->state().lastOpenedFile());
        QVERIFY(!b->state().lastProgress());
    }

    void oneTimeCodeAndPasswordReachTheSameLibrary()
    {
        const Account account = newAccount();
        m_server.addIdentityUser(account.email, account.password);
        m_server.addBackendAccount(account.email);
        await((*m_a)->authService()->loginWithFirebase(account.email, account.password));
        startLibrary(*m_a);
        const MediaFile f = film(QStringLiteral("Shared.mkv"));
        (*m_a)->home()->addFiles({f});
        settlePushes(*m_a);

        // B signs in with the e-mail and a one-time code.
        LoginNotifier login((*m_b)->authService(), (*m_b)->loginCodeService(), (*m_b)->tokenStorage());
        QSignalSpy succeeded(&login, &LoginNotifier::succeeded);
        login.setEmail(account.email);
        login.submitEmail();
        QTRY_COMPARE_WITH_TIMEOUT(login.state().step, LoginStep::otp, 10000);
        const QString otp = m_server.lastOtp(account.email);
        for (int i = 0; i < 6; ++i)
            login.setOtpDigit(i, otp.mid(i, 1));
        QVERIFY(succeeded.wait(10000));
        QVERIFY(await((*m_b)->tokenStorage()->getRefreshToken())); // bootstrapped for the one-time-code session
        QVERIFY(await((*m_b)->authService()->isNimbraUser()));

        startLibrary(*m_b);
        QCOMPARE(idsOf((*m_b)->home()->state().movieFiles()), QStringList{f.id});
        await(recordCurrentDeviceSession((*m_b)->deviceIdService(), (*m_b)->firebaseSync()));
        await(recordCurrentDeviceSession((*m_a)->deviceIdService(), (*m_a)->firebaseSync()));
        const QList<LoginSessionRecord> sessions = await((*m_a)->firebaseSync()->fetchLoginSessions());
        QCOMPARE(sessions.size(), 2);
    }

    void deletingTheAccountRemovesTheCloudCopyButNoLocalLibrary()
    {
        const Account account = newAccount();
        registerOn(*m_a, account);
        startLibrary(*m_a);
        const MediaFile f = film(QStringLiteral("Kept.mkv"));
        (*m_a)->home()->addFiles({f});
        settlePushes(*m_a);
        signInWithCodeFrom(*m_a, *m_b);
        startLibrary(*m_b);
        QCOMPARE((*m_b)->home()->state().movieFiles().size(), 1);

        await((*m_a)->authService()->deleteAccount());
        QVERIFY(!await((*m_a)->authService()->isLoggedIn()));
        QCOMPARE((*m_a)->home()->state().movieFiles().size(), 1); // the local library stays
        QVERIFY(!await((*m_b)->firebaseSync()->pull()));
        await((*m_b)->home()->syncFromCloud()); // nothing to read: nothing changes
        QCOMPARE((*m_b)->home()->state().movieFiles().size(), 1);
    }

    void aLibraryTooLargeForTheCloudStaysWholeAndSaysSo()
    {
        const Account account = newAccount();
        registerOn(*m_a, account);
        startLibrary(*m_a);
        const MediaFile small = film(QStringLiteral("Small.mkv"));
        (*m_a)->home()->addFiles({small});
        settlePushes(*m_a);
        QCOMPARE((*m_a)->home()->cloudPushError(), QString());

        // Seven thousand films make a document beyond the service's 1 MiB limit.
        const Library big = large(7000, 0, 0);
        QSignalSpy errorChanged((*m_a)->home(), &HomeNotifier::cloudPushErrorChanged);
        (*m_a)->home()->addFiles(big.files);
        settlePushes(*m_a);
        QCOMPARE(errorChanged.count(), 1);
        QVERIFY2((*m_a)->home()->cloudPushError().startsWith(QStringLiteral("400")), qPrintable((*m_a)->home()->cloudPushError()));
        QVERIFY((*m_a)->home()->cloudPushError().contains(QStringLiteral("1,048,576")));

        // Nothing is lost: the library and its saved copy are whole, the cloud keeps its last good copy.
        QCOMPARE((*m_a)->home()->state().movieFiles().size(), 7001);
        QTRY_COMPARE_WITH_TIMEOUT(StoredRows((*m_a)->library()).lists().files.size(), 7001, 5000);
        QCOMPARE(idsOf(cloudOf(account).files), QStringList{small.id});

        // Restoring from that older copy would drop 7000 films: it is refused and the library stays.
        try {
            await((*m_a)->home()->syncFromCloud());
            QFAIL("the library was replaced by an older cloud copy");
        } catch (const ServiceError &e) {
            QVERIFY(e.message().contains(QStringLiteral("1,048,576")));
        }
        QCOMPARE((*m_a)->home()->state().movieFiles().size(), 7001);

        // A restart does not forget that the cloud copy is behind: the refusal stands.
        m_a->restart();
        startLibrary(*m_a);
        QVERIFY((*m_a)->home()->cloudPushError().contains(QStringLiteral("1,048,576")));
        QVERIFY_THROWS_EXCEPTION(ServiceError, await((*m_a)->home()->syncFromCloud()));
        QCOMPARE((*m_a)->home()->state().movieFiles().size(), 7001);

        // Another device still merges the last good copy, and once the library fits again the
        // error goes away.
        signInWithCodeFrom(*m_a, *m_b);
        startLibrary(*m_b);
        QCOMPARE(idsOf((*m_b)->home()->state().movieFiles()), QStringList{small.id});
        (*m_a)->home()->deleteFiles(big.files.mid(0, 6900));
        settlePushes(*m_a);
        QCOMPARE((*m_a)->home()->cloudPushError(), QString());
        QCOMPARE(cloudOf(account).files.size(), 101);
    }

    // A record of the cloud copy this version cannot read (a newer version wrote it on another
    // device) survives this device's pushes unchanged, also after a restart whose pull failed.
    void aCloudRecordThisVersionCannotReadIsWrittenBackUnchanged()
    {
        const Account account = newAccount();
        registerOn(*m_a, account);
        startLibrary(*m_a);
        const MediaFile first = film(QStringLiteral("First.mkv"), 1);
        (*m_a)->home()->addFiles({first});
        settlePushes(*m_a);

        const CloudDocuments docs = CloudDocuments::signIn(m_server, account.email, account.password);
        QJsonArray files = docs.fields(docs.appDocument()).value(QStringLiteral("files")).toObject()
                               .value(QStringLiteral("arrayValue")).toObject().value(QStringLiteral("values")).toArray();
        QCOMPARE(files.size(), 1);
        const QJsonObject future{{QStringLiteral("mapValue"),
                                  QJsonObject{{QStringLiteral("fields"),
                                               QJsonObject{{QStringLiteral("id"), stringValue(QStringLiteral("hologram-1"))},
                                                           {QStringLiteral("kind"), stringValue(QStringLiteral("hologram"))}}}}}};
        files.append(future);
        const QJsonObject list{{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), files}}}};
        QCOMPARE(docs.patch(docs.appDocument(), {{QStringLiteral("files"), list}}, {QStringLiteral("files")}).status, 200);
        auto cloudFiles = [&] {
            return docs.fields(docs.appDocument()).value(QStringLiteral("files")).toObject()
                .value(QStringLiteral("arrayValue")).toObject().value(QStringLiteral("values")).toArray();
        };

        m_a->restart();
        startLibrary(*m_a); // the pull finds the record it cannot read
        QCOMPARE(idsOf((*m_a)->home()->state().movieFiles()), QStringList{first.id});
        const MediaFile second = film(QStringLiteral("Second.mkv"), 2);
        (*m_a)->home()->addFiles({second});
        settlePushes(*m_a);
        QCOMPARE((*m_a)->home()->cloudPushError(), QString());
        QJsonArray pushed = cloudFiles();
        QCOMPARE(pushed.size(), 3);
        QCOMPARE(pushed.last(), QJsonValue(future));
        QCOMPARE(idsOf(cloudOf(account).files), (QStringList{first.id, second.id}));

        // After a restart whose pull fails, the next push still carries it.
        m_a->restart();
        m_server.addFault({{"path", "/firestore"}, {"method", "GET"}, {"status", 503}, {"times", 1}});
        startLibrary(*m_a);
        (*m_a)->home()->deleteFiles({first});
        settlePushes(*m_a);
        QCOMPARE((*m_a)->home()->cloudPushError(), QString());
        pushed = cloudFiles();
        QCOMPARE(pushed.size(), 2);
        QCOMPARE(pushed.last(), QJsonValue(future));

        // Signed out, nothing of that account is kept for the next one.
        await((*m_a)->tokenStorage()->deleteToken());
        (*m_a)->firebaseSync()->signOut();
        (*m_a)->home()->addFiles({film(QStringLiteral("Third.mkv"), 3)});
        settlePushes(*m_a);
        QVERIFY(!(*m_a)->preferences()->contains(LibraryCloudSync::kUnreadableRecordsKey));
    }

    // A failed push is reported until a push succeeds, or until nobody is signed in any more (the
    // failure belonged to that session).
    void aPushFailureLastsUntilSignOut()
    {
        const Account account = newAccount();
        registerOn(*m_a, account);
        startLibrary(*m_a);
        m_server.addFault({{"path", "/firestore"}, {"method", "PATCH"}, {"status", 503}, {"times", 1}});
        (*m_a)->home()->addFiles({film(QStringLiteral("One.mkv"))});
        settlePushes(*m_a);
        QVERIFY((*m_a)->home()->cloudPushError().startsWith(QStringLiteral("503")));

        await((*m_a)->tokenStorage()->deleteToken());
        (*m_a)->firebaseSync()->signOut();
        (*m_a)->home()->addFiles({film(QStringLiteral("Two.mkv"))});
        settlePushes(*m_a);
        QCOMPARE((*m_a)->home()->cloudPushError(), QString());
        QCOMPARE((*m_a)->home()->state().movieFiles().size(), 2);
    }
};

QTEST_GUILESS_MAIN(LibrarySyncEndToEndTest)
#include "LibrarySyncEndToEndTest.moc"
