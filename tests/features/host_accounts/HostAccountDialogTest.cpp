// The host account dialogs' states, connect and remove, against the development back end's host
// stand-ins, with accounts and sessions in a real Secret Service.

#include "core/services/FshareVipSession.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/AsyncValue.h"
#include "features/host_accounts/HostAccountDialogModel.h"
#include "features/host_accounts/HostAccountTexts.h"
#include "features/host_accounts/HostAccounts.h"
#include "support/DevServer.h"
#include "support/SessionTestSupport.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using TestAwait::await;

namespace {
// The development server accepts this pair at sign-in; the same address with another password
// brings the sentence below.
const QString kFshareEmail = QStringLiteral("vip@ciravo.test");
const QString kFsharePassword = QStringLiteral("fshare-pass-123");
const QString kWrongFshare = QStringLiteral("Sai tài khoản hoặc mật khẩu Fshare");
}

// QTest needs the meta type for the SourceHost data column. The macro has to stand outside any
// namespace and ahead of its first use.
Q_DECLARE_METATYPE(SourceHost)

class HostAccountDialogTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // Begun and ended around each test, while the server is started once for the whole class.
    // container() and the accessors built on it are meant for use between those two calls.
    BackendTestProfile m_profile;

    AppContainer *container() { return m_profile.container->get(); }
    TokenStorage *storage() { return container()->tokenStorage(); }
    HostAccountDialogModel *dialog(SourceHost host) { return container()->hostAccounts()->dialog(host); }
    // Reads the server's request log. The tests compare exact numbers, such as 1 and 2, so the log
    // has to start empty for each of them.
    int fshareLogins() { return int(m_server.requests("/fshare-api/api/user/login").size()); }

    // Opens the dialog and waits until it shows its content.
    void openAndRead(HostAccountDialogModel *model)
    {
        // open() reads the stored data in the background and the model is busy until that is done,
        // so its labels are compared afterwards. By default a timeout leaves this helper, not the
        // calling test.
        model->open();
        QTRY_VERIFY(!model->busy());
    }

    // Puts an account on offer as the cloud would, without connecting it. For WebDAV the account
    // argument is the server address and the user name is fixed to nas-user, which the WebDAV test
    // expects later.
    void storeSuggestion(SourceHost host, const QString &account, const QString &password)
    {
        m_profile.secrets.keep(password);
        if (host == SourceHost::fshare)
            await(storage()->saveSuggestedFshareCredentials(account, password));
        else if (host == SourceHost::pikpak)
            await(storage()->saveSuggestedPikPakCredentials(account, password));
        else
            await(storage()->saveSuggestedWebDavCredentials(account, QStringLiteral("nas-user"), password));
    }
    // Writes the connected account directly, with no sign-in, so a test can begin in the connected
    // state; arguments as for the suggestion.
    void storeAccount(SourceHost host, const QString &account, const QString &password)
    {
        m_profile.secrets.keep(password);
        if (host == SourceHost::fshare)
            await(storage()->saveFshareCredentials(account, password));
        else if (host == SourceHost::pikpak)
            await(storage()->savePikPakCredentials(account, password));
        else
            await(storage()->saveWebDavCredentials(account, QStringLiteral("nas-user"), password));
    }

private Q_SLOTS:
    // A failure here makes QtTest skip the test functions, as they depend on the server.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }
    void init() { m_profile.begin(m_server); }
    void cleanup() { m_profile.end(); }

    // What the dialog shows for each host with and without a stored account and a suggestion.
    void showsWhatIsStored_data()
    {
        // An empty stored or suggested column means that nothing is written for it.
        QTest::addColumn<SourceHost>("host");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("message");

        const HostAccountTexts &f = HostAccountTexts::of(SourceHost::fshare);
        const HostAccountTexts &w = HostAccountTexts::of(SourceHost::webdav);
        QTest::newRow("fshare: nothing") << SourceHost::fshare << "" << "" << f.noSuggestion;
        QTest::newRow("fshare: suggestion") << SourceHost::fshare << "" << "phone@fshare.test" << f.chooseSuggestion;
        // Connected to one account while the cloud offers another: only the connected one shows.
        QTest::newRow("fshare: connected, other suggestion")
            << SourceHost::fshare << kFshareEmail << "other@fshare.test" << f.connected;
        QTest::newRow("webdav: nothing") << SourceHost::webdav << "" << "" << w.noSuggestion;
        QTest::newRow("webdav: suggestion") << SourceHost::webdav << "" << "http://192.168.1.20:5005" << w.chooseSuggestion;
        QTest::newRow("webdav: connected") << SourceHost::webdav << "http://nas.local:5005" << "" << w.connected;
    }
    void showsWhatIsStored()
    {
        QFETCH(SourceHost, host);
        QFETCH(QString, stored);
        QFETCH(QString, suggested);
        QFETCH(QString, message);
        if (!stored.isEmpty())
            storeAccount(host, stored, QStringLiteral("stored-secret-1"));
        if (!suggested.isEmpty())
            storeSuggestion(host, suggested, QStringLiteral("suggested-secret-2"));

        HostAccountDialogModel *model = dialog(host);
        openAndRead(model);
        QCOMPARE(model->message(), message);
        QCOMPARE(model->connected(), !stored.isEmpty());
        QCOMPARE(model->connectedLabel(), stored);
        // The suggestion stays readable while an account is connected: in the third row both
        // labels are filled, with different addresses, while the message speaks of the connected
        // one.
        QCOMPARE(model->hasSuggestion(), !suggested.isEmpty());
        QCOMPARE(model->suggestionLabel(), suggested);
        QVERIFY(model->error().isEmpty());
        if (!stored.isEmpty()) {
            // The suggestion cannot replace the connected account: removing comes first.
            QSignalSpy answered(model, &HostAccountDialogModel::answered);
            model->connectSuggestion();
            // connectSuggestion() turns busy before it returns when it starts work, so these
            // checks need no waiting.
            QVERIFY(!model->busy());
            QCOMPARE(answered.count(), 0);
        }
    }

    void connectingFshareSignsInAndStores()
    {
        storeSuggestion(SourceHost::fshare, kFshareEmail, kFsharePassword);
        HostAccountDialogModel *model = dialog(SourceHost::fshare);
        openAndRead(model);
        QVERIFY(!container()->fshareSession()->current());

        QSignalSpy answered(model, &HostAccountDialogModel::answered);
        model->connectSuggestion();
        // Checked before the event loop runs: the busy state is set by the call itself.
        QVERIFY(model->busy());
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), true);
        // The sign-in that checks the password also yields the session, so a second request would
        // show here.
        QCOMPARE(fshareLogins(), 1);

        const auto account = await(storage()->getFshareCredentials());
        QVERIFY(account);
        QCOMPARE(account->email, kFshareEmail);
        QCOMPARE(account->password, kFsharePassword);
        // The session of that sign-in is the one in use and the one stored.
        const auto session = await(storage()->getFshareSession());
        QVERIFY(session);
        m_profile.secrets.keep(session->token);
        m_profile.secrets.keep(session->sessionId);
        QCOMPARE(container()->fshareSession()->current(), session);
        // Every screen watching the stored account sees it.
        QCOMPARE(await(container()->fshareCredentials()->get()), account);

        openAndRead(model);
        QVERIFY(model->connected());
        QCOMPARE(model->connectedLabel(), kFshareEmail);
    }

    void wrongPasswordShowsTheHostsSentenceAndStoresNothing()
    {
        storeSuggestion(SourceHost::fshare, kFshareEmail, QStringLiteral("not-the-password"));
        HostAccountDialogModel *model = dialog(SourceHost::fshare);
        openAndRead(model);
        QSignalSpy answered(model, &HostAccountDialogModel::answered);

        model->connectSuggestion();
        // A failed connect sends no answer, so the end of the busy state is what can be waited
        // for.
        QTRY_VERIFY(!model->busy());
        QCOMPARE(model->error(), kWrongFshare);
        QCOMPARE(answered.count(), 0);
        // Account and session are both absent after a refused sign-in, so a later read does not
        // take the host for connected.
        QVERIFY(!await(storage()->getFshareCredentials()));
        QVERIFY(!await(storage()->getFshareSession()));
        QVERIFY(!model->connected());
        QVERIFY(model->hasSuggestion()); // the card stays for another try

        // A new attempt clears the error first.
        model->connectSuggestion();
        // Both are read right after the call: the old error is gone before the host answers, and
        // the second failure sets it again.
        QVERIFY(model->busy());
        QVERIFY(model->error().isEmpty());
        QTRY_VERIFY(!model->busy());
        QCOMPARE(model->error(), kWrongFshare);
        QCOMPARE(fshareLogins(), 2);
    }

    void unreachableHostShowsItsFailure()
    {
        storeSuggestion(SourceHost::fshare, kFshareEmail, kFsharePassword);
        // The fault answers the sign-in request with status 503, so the correct password gets no
        // chance to be accepted.
        m_server.addFault({{"path", "/fshare-api/api/user/login"}, {"status", 503}});
        HostAccountDialogModel *model = dialog(SourceHost::fshare);
        openAndRead(model);
        model->connectSuggestion();
        QTRY_VERIFY(!model->busy());
        QVERIFY2(!model->error().isEmpty(), "a failed connect says why");
        QVERIFY(!await(storage()->getFshareCredentials()));
    }

    void removingFshareForgetsAccountAndSession()
    {
        storeSuggestion(SourceHost::fshare, kFshareEmail, kFsharePassword);
        HostAccountDialogModel *model = dialog(SourceHost::fshare);
        openAndRead(model);
        QSignalSpy answered(model, &HostAccountDialogModel::answered);
        model->connectSuggestion();
        // The spy lives through both steps: entry 0 is the connect's answer, entry 1 the one from
        // remove().
        QTRY_COMPARE(answered.count(), 1);
        QVERIFY(container()->fshareSession()->current());
        m_profile.secrets.keep(container()->fshareSession()->current()->token);

        openAndRead(model);
        model->remove();
        QVERIFY(model->busy());
        QTRY_COMPARE(answered.count(), 2);
        QCOMPARE(answered.at(1).at(0).toBool(), true);
        // Four places have to forget: the stored account, the stored session, the session in use
        // and the credentials value the screens read.
        QVERIFY(!await(storage()->getFshareCredentials()));
        QVERIFY(!await(storage()->getFshareSession()));
        QVERIFY(!container()->fshareSession()->current());
        QVERIFY(!await(container()->fshareCredentials()->get()));
        // The cloud's suggestion stays: the account can be connected again.
        openAndRead(model);
        QVERIFY(!model->connected());
        QCOMPARE(model->suggestionLabel(), kFshareEmail);
    }

    // The server address is stored without one trailing "/"; the server is not contacted.
    void connectingWebDavStoresTheServer_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trailing slash") << "http://127.0.0.1:9/" << "http://127.0.0.1:9";
        QTest::newRow("none") << "http://127.0.0.1:9" << "http://127.0.0.1:9";
        // One slash is cut from the end, not all of them: two slashes become one.
        QTest::newRow("only one removed") << "http://127.0.0.1:9//" << "http://127.0.0.1:9/";
    }
    void connectingWebDavStoresTheServer()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, stored);
        storeSuggestion(SourceHost::webdav, suggested, QStringLiteral("nas-secret"));
        HostAccountDialogModel *model = dialog(SourceHost::webdav);
        openAndRead(model);
        // The label shows the suggestion as it was offered; the slash goes when the connect stores
        // the address.
        QCOMPARE(model->suggestionLabel(), suggested);
        QSignalSpy answered(model, &HostAccountDialogModel::answered);
        model->connectSuggestion();
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), true);
        const auto server = await(storage()->getWebDavCredentials());
        QVERIFY(server);
        QCOMPARE(server->serverUrl, stored);
        QCOMPARE(server->username, QStringLiteral("nas-user"));
        QCOMPARE(server->password, QStringLiteral("nas-secret"));
        // The shared credentials value agrees with the storage without being invalidated by the
        // test.
        QCOMPARE(await(container()->webdavCredentials()->get()), server);

        model->open();
        QTRY_VERIFY(!model->busy());
        // Removing deletes the connected server and keeps the suggestion, so the dialog can offer
        // it again.
        model->remove();
        QTRY_COMPARE(answered.count(), 2);
        QVERIFY(!await(storage()->getWebDavCredentials()));
        QVERIFY(await(storage()->getSuggestedWebDavCredentials()));
    }

    void cancelAnswersNoAndDropsLateWork()
    {
        storeSuggestion(SourceHost::fshare, kFshareEmail, kFsharePassword);
        // The delay holds the sign-in open, so that cancel() meets it under way.
        m_server.addFault({{"path", "/fshare-api/api/user/login"}, {"delayMs", 300}});
        HostAccountDialogModel *model = dialog(SourceHost::fshare);
        openAndRead(model);
        QSignalSpy answered(model, &HostAccountDialogModel::answered);
        // Cleared once the dialog is cancelled, since connecting and cancelling may signal changes
        // of their own; what it counts afterwards would come from the late sign-in.
        QSignalSpy changed(model, &HostAccountDialogModel::changed);
        model->connectSuggestion();
        // cancel() answers false and ends the busy state within the call, without waiting for the
        // host.
        model->cancel();
        QCOMPARE(answered.count(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), false);
        QVERIFY(!model->busy());
        // The sign-in already under way ends (the host accepted the account), but it neither
        // answers again nor changes the closed dialog.
        changed.clear();
        // The stored account marks the point where the late sign-in has got through; the checks
        // below would prove little before it. Cancelling closes the dialog but does not take back
        // the account.
        QTRY_VERIFY(await(storage()->getFshareCredentials()).has_value());
        QCOMPARE(answered.count(), 1);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!model->busy());
    }
};

QTEST_GUILESS_MAIN(HostAccountDialogTest)
#include "HostAccountDialogTest.moc"
