// The device code dialog's state against the development back end: a code is published and
// counted down, replaced when its 300 seconds are over, dropped when the dialog closes; a failed
// generation leaves no code and no countdown.

#include "core/services/AuthService.h"
#include "core/services/LoginCodeService.h"
#include "core/storage/TokenStorage.h"
#include "features/login/DeviceLoginCode.h"
#include "support/DevServer.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>

using TestAwait::await;

namespace {
// This identity user is the one initTestCase() registers and signIn() uses.
const QString kEmail = QStringLiteral("phone-user@ciravo.test");
const QString kPassword = QStringLiteral("phone-pass-1");
} // namespace

// One development server runs for the whole class, while each test gets a new container and dialog
// from init(). Most tests go signIn(), prepare(), generate(), then wait for loading() to end,
// because the code is only there after the server has answered.
class DeviceLoginCodeTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<TestContainer> m_container;
    std::unique_ptr<DeviceLoginCode> m_dialog;

    DeviceLoginCode *dialog() { return m_dialog.get(); }
    void signIn() { await((*m_container)->authService()->loginWithFirebase(kEmail, kPassword)); }
    // What showDeviceLoginCodeDialog learns before it opens the dialog.
    bool prepare()
    {
        // The engine must outlive the callback, so the wait below stays inside this function.
        QJSEngine engine;
        QJSValue result = engine.newObject();
        // The outer function binds the result object as target, and the call returns the inner
        // function, so done(true) ends up as result.ok == true.
        QJSValue done = engine.evaluate(QStringLiteral("(function(target) { return function(ok) { target.ok = ok } })"))
                            .call({result});
        dialog()->prepare(done);
        // On failure QTRY_VERIFY leaves its function with a plain return, which a bool function
        // does not allow, hence the void lambda. It waits for the property to exist, not to be
        // true, because false is an answer too. After a timeout the property is undefined and
        // prepare() returns false.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.hasProperty(QStringLiteral("ok")), 10000); }();
        return result.property(QStringLiteral("ok")).toBool();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_server.addIdentityUser(kEmail, kPassword);
    }

    void init()
    {
        m_container = std::make_unique<TestContainer>(m_server.settings());
        m_dialog = std::make_unique<DeviceLoginCode>((*m_container)->loginCodeService(), (*m_container)->tokenStorage());
    }

    // The dialog was built on services of the container, so it goes first.
    void cleanup()
    {
        m_dialog.reset();
        m_container.reset();
    }

    // Minutes and seconds are both padded to two digits: 299 is 4 * 60 + 59, hence 04:59. Below
    // zero the text stays at 00:00.
    void formatRemaining_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("a fresh code") << 300 << "05:00";
        QTest::newRow("one second gone") << 299 << "04:59";
        QTest::newRow("one minute left") << 60 << "01:00";
        QTest::newRow("the last second") << 1 << "00:01";
        QTest::newRow("none") << 0 << "00:00";
        QTest::newRow("never negative") << -3 << "00:00";
    }

    void formatRemaining()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(DeviceLoginCode::formatRemaining(seconds), text);
    }

    void signedOutThereIsNothingToShow()
    {
        QVERIFY(!prepare());
        // The request log is shared by all tests and init() does not clear it, so this check
        // counts on running before the tests that publish codes.
        QVERIFY(m_server.requests(QStringLiteral("/firestore/")).isEmpty());
    }

    void publishesACodeAnotherDeviceCanUse()
    {
        signIn();
        QVERIFY(prepare());
        dialog()->generate();
        // generate() returns at once with loading set; the code follows from the event loop.
        QVERIFY(dialog()->loading());
        QCOMPARE(dialog()->code(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog()->loading(), 10000);
        const QString code = dialog()->code();
        QCOMPARE(code.size(), 4);
        for (QChar c : code)
            QVERIFY2(LoginCodeService::kAlphabet.contains(c), qPrintable(code));
        QCOMPARE(dialog()->remainingSeconds(), 300);
        QCOMPARE(dialog()->remainingText(), QStringLiteral("05:00"));
        QVERIFY(dialog()->counting());

        // The code signs in another device.
        TestContainer tv(m_server.settings());
        // The code goes in as lower case, so consuming it must not depend on how the letters are
        // typed.
        const auto consumed = await(tv->loginCodeService()->consumeCode(code.toLower()));
        QVERIFY(consumed && consumed->idToken);
        // The other device receives the very token this one has stored.
        QCOMPARE(*consumed->idToken, *await((*m_container)->tokenStorage()->getToken()));
    }

    void aCodeIsRenewedWhenItsTimeIsOver()
    {
        signIn();
        QVERIFY(prepare());
        dialog()->generate();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog()->loading(), 10000);
        const QString first = dialog()->code();
        // Calling tick() directly spares a wait of five minutes: 300 - 299 leaves one second and
        // still the first code.
        for (int i = 0; i < 299; ++i)
            dialog()->tick();
        QCOMPARE(dialog()->remainingText(), QStringLiteral("00:01"));
        QCOMPARE(dialog()->code(), first);
        // Without this the writes for the first code would satisfy the last check.
        m_server.clearRequests();
        dialog()->tick(); // the 300th second
        QVERIFY(dialog()->loading());
        QVERIFY(!dialog()->counting());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog()->loading(), 10000);
        QCOMPARE(dialog()->code().size(), 4);
        QCOMPARE(dialog()->remainingText(), QStringLiteral("05:00"));
        QVERIFY(dialog()->counting());
        QCOMPARE(m_server.requests(QStringLiteral("/firestore/")).size() > 0, true); // a new code was written
    }

    void theTimerTicksEverySecond()
    {
        signIn();
        QVERIFY(prepare());
        dialog()->generate();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog()->loading(), 10000);
        // Here nothing calls tick(), so only the dialog's own timer can bring 300 down to 299.
        QTRY_COMPARE_WITH_TIMEOUT(dialog()->remainingText(), QStringLiteral("04:59"), 3000);
    }

    void closingStopsTheCountdownAndDropsACodeInTheMaking()
    {
        signIn();
        QVERIFY(prepare());
        dialog()->generate();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog()->loading(), 10000);
        dialog()->stop();
        QVERIFY(!dialog()->counting());
        QCOMPARE(dialog()->code(), QString());

        QVERIFY(prepare());
        dialog()->generate();
        dialog()->stop(); // closed while the code is being made
        // The wait runs the event loop, so that an answer arriving after stop() would show up in
        // the checks below.
        QTest::qWait(1500);
        QCOMPARE(dialog()->code(), QString());
        QVERIFY(!dialog()->loading());
        QVERIFY(!dialog()->counting());
    }

    // A session token without any user in it cannot publish a code: no code, no countdown, and the
    // refresh button may try again.
    void aFailedGenerationLeavesNoCode()
    {
        // The session is set directly, without signIn() or prepare(), so that generate() gets as
        // far as the failure.
        dialog()->setSession(QStringLiteral("no-user-here"), std::nullopt);
        dialog()->generate();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog()->loading(), 10000);
        QCOMPARE(dialog()->code(), QString());
        QVERIFY(!dialog()->counting());
        dialog()->tick(); // nothing counts without a code
        // The tick must neither go on to -1 nor start another generation.
        QCOMPARE(dialog()->remainingSeconds(), 0);
    }
};

QTEST_GUILESS_MAIN(DeviceLoginCodeTest)
#include "DeviceLoginCodeTest.moc"
