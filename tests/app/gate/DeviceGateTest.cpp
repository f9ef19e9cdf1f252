// The device check against the development back end, and the page of the route "/" that shows it.

#include "app/EngineSetup.h"
#include "app/gate/DeviceGateState.h"
#include "core/net/ApiClient.h"
#include "core/services/DeviceIdService.h"
#include "core/services/VerifyDeviceService.h"
#include "support/DevServer.h"
#include "support/TestSupport.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

// The QML module is linked in statically. This reference makes the linker keep its plugin, without
// which the engine could not find the module's types.
Q_IMPORT_QML_PLUGIN(CiravoPlugin)

using TestAwait::await;

// Lets a result travel in a QVariant, which the test data columns and QFETCH need.
Q_DECLARE_METATYPE(DeviceCheckResult)

namespace {

// What the page shows for a blocked device when the policy gives no reason. A given reason takes
// its place.
const QString kDefaultBlockMessage = QStringLiteral("Thiết bị này đã bị khoá. Liên hệ hỗ trợ để biết thêm chi tiết.");

// Text for failure messages. The reason stands in quotes, so an empty one is still visible.
char *toString(const DeviceCheckResult &r)
{
    // QTest::toString returns a newly allocated string that the test framework frees, so it must
    // not point into a local buffer.
    return QTest::toString(::toString(r.status) + QStringLiteral(" \"") + r.reason + QLatin1Char('"'));
}

// Searches all descendants by objectName. The marker tells an item that is not there from one
// whose text is empty.
QString textOf(QObject *root, const char *objectName)
{
    QObject *item = root->findChild<QObject *>(QLatin1String(objectName));
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

} // namespace

// One server process serves all tests, and its policy, faults and request log outlive a single
// test. Each test therefore starts from the state that init() restores and builds its own
// container on the server's settings.
class DeviceGateTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;

    // The id comes from the container, so a test has to create that first and can only then write
    // a policy that blocks this device.
    QString deviceIdOf(TestContainer &c) { return await(c->deviceIdService()->getDeviceId()); }

private Q_SLOTS:
    // If the server does not start, QTest skips all the tests of the class.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    // Runs before each test and also before each data row, so a fault or policy left by one row
    // cannot reach the next. A minVersion of 100 lets the program under test in, while 101 already
    // asks for an update.
    void init()
    {
        m_server.clearFaults();
        m_server.setDevicePolicy({{"minVersion", 100}, {"blocked", QJsonArray()}});
    }

    // Each row fills either policy or answer and leaves the other empty. The policy rows test the
    // server's decision end to end, the answer rows test how a given reply body is read.
    void decision_data()
    {
        QTest::addColumn<QJsonObject>("policy"); // "@" stands for this device's id
        QTest::addColumn<QJsonObject>("answer"); // a scripted answer instead of the policy's
        QTest::addColumn<DeviceCheckResult>("expected");
        const QJsonObject none;
        const auto block = [](const QString &reason) {
            // Without a reason the key is left out altogether. A reason that is present but null
            // is a case of its own, covered by a scripted answer below.
            QJsonObject entry{{"device_id", "@"}};
            if (!reason.isEmpty())
                entry.insert("reason", reason);
            return QJsonArray{entry};
        };
        QTest::newRow("allowed") << QJsonObject{{"minVersion", 100}} << none << DeviceCheckResult::ok();
        QTest::newRow("blocked with a reason")
            << QJsonObject{{"blocked", block("Vi phạm điều khoản")}} << none
            << DeviceCheckResult::blocked("Vi phạm điều khoản");
        QTest::newRow("blocked without a reason") << QJsonObject{{"blocked", block({})}} << none
                                                  << DeviceCheckResult::blocked({});
        QTest::newRow("update required") << QJsonObject{{"minVersion", 101}} << none
                                         << DeviceCheckResult::updateRequired();
        QTest::newRow("blocked and outdated: blocked wins")
            << QJsonObject{{"minVersion", 101}, {"blocked", block("x")}} << none << DeviceCheckResult::blocked("x");
        // Only a JSON true counts. Text or a number in its place reads as false, so the device is
        // let in.
        QTest::newRow("text true is not true") << none << QJsonObject{{"blocked", "true"}, {"update_required", "true"}}
                                               << DeviceCheckResult::ok();
        QTest::newRow("number 1 is not true") << none << QJsonObject{{"blocked", 1}, {"update_required", 1}}
                                              << DeviceCheckResult::ok();
        QTest::newRow("null reason") << none << QJsonObject{{"blocked", true}, {"reason", QJsonValue::Null}}
                                     << DeviceCheckResult::blocked({});
        // Unlike a null reason, one of the wrong type voids the whole answer, even though blocked
        // is true.
        QTest::newRow("reason not a string lets the device in")
            << none << QJsonObject{{"blocked", true}, {"reason", 5}} << DeviceCheckResult::ok();
        QTest::newRow("empty answer") << none << QJsonObject{{"unrelated", true}} << DeviceCheckResult::ok();
    }
    void decision()
    {
        QFETCH(QJsonObject, policy);
        QFETCH(QJsonObject, answer);
        QFETCH(DeviceCheckResult, expected);
        TestContainer c(m_server.settings());
        const QString id = deviceIdOf(c);
        if (!policy.isEmpty()) {
            QJsonArray blocked;
            // Iterating a JSON array yields copies, so the entries with the real id go into a new
            // array that then replaces the old one. For a row with no blocked list this writes an
            // empty list.
            for (const QJsonValue &v : policy.value("blocked").toArray()) {
                QJsonObject entry = v.toObject();
                entry.insert("device_id", id);
                blocked.append(entry);
            }
            policy.insert("blocked", blocked);
            m_server.setDevicePolicy(policy);
        }
        // A fault with status 200 is a normal reply with a chosen body, so the policy is not
        // consulted.
        if (!answer.isEmpty())
            m_server.addFault({{"path", "/backend/verify-device"}, {"status", 200}, {"body", answer}});
        QCOMPARE(await(VerifyDevice::check(c->apiClient(), c->deviceIdService())), expected);
    }

    // The check fails open: an error status, a dropped connection or no server at all must give
    // the same result as an allowed device.
    void failuresLetTheDeviceIn_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("server error") << QJsonObject{{"path", "/backend/verify-device"}, {"status", 500}};
        QTest::newRow("refused") << QJsonObject{{"path", "/backend/verify-device"}, {"status", 401}};
        QTest::newRow("connection dropped") << QJsonObject{{"path", "/backend/verify-device"}, {"drop", true}};
        // The empty object marks the row that needs no fault, because the test points the settings
        // at a dead port instead.
        QTest::newRow("no back end") << QJsonObject();
    }
    void failuresLetTheDeviceIn()
    {
        QFETCH(QJsonObject, fault);
        // A copy, so the changed address stays within this row.
        AppSettings settings = m_server.settings();
        m_server.setDevicePolicy({{"minVersion", 101}}); // would keep the device out if it were heard
        if (fault.isEmpty())
            settings.backendBaseUrl = QStringLiteral("http://127.0.0.1:1");
        else
            m_server.addFault(fault);
        TestContainer c(settings);
        QCOMPARE(await(VerifyDevice::check(c->apiClient(), c->deviceIdService())), DeviceCheckResult::ok());
    }

    // The container asks once per run, however often the answer is read.
    void checkedOncePerRun()
    {
        TestContainer c(m_server.settings());
        // Empties the log so that the count below covers only the requests made by the two reads.
        m_server.clearRequests();
        QCOMPARE(await(c->verifyDevice()->get()), DeviceCheckResult::ok());
        // From here a second request would come back as updateRequired, so the unchanged result
        // below shows that the first answer was kept.
        m_server.setDevicePolicy({{"minVersion", 101}});
        QCOMPARE(await(c->verifyDevice()->get()), DeviceCheckResult::ok());
        QCOMPARE(m_server.requests("/backend/verify-device").size(), 1);
        // The next start hears the new decision.
        c.restart();
        QCOMPARE(await(c->verifyDevice()->get()), DeviceCheckResult::updateRequired());
    }

    // Title, message and icon are empty for the row that goes on to the home screen, which has no
    // gate text.
    void gatePages_data()
    {
        QTest::addColumn<QJsonObject>("policy");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("icon");
        QTest::newRow("allowed") << QJsonObject{{"minVersion", 100}} << "home" << "" << "" << "";
        QTest::newRow("blocked") << QJsonObject{{"blocked", QJsonArray{QJsonObject{{"device_id", "@"}}}}} << "blocked"
                                 << "Thiết bị bị khoá" << kDefaultBlockMessage << "padlock";
        QTest::newRow("blocked with reason")
            << QJsonObject{{"blocked", QJsonArray{QJsonObject{{"device_id", "@"}, {"reason", "Tài khoản bị tạm khoá."}}}}}
            << "blocked" << "Thiết bị bị khoá" << "Tài khoản bị tạm khoá." << "padlock";
        QTest::newRow("update") << QJsonObject{{"minVersion", 200}} << "updateRequired" << "Vui lòng cập nhật"
                                << "Phiên bản này đã hết hạn. Cập nhật Ciravo để tiếp tục sử dụng." << "download-circle";
    }
    void gatePages()
    {
        QFETCH(QJsonObject, policy);
        QFETCH(QString, shown);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, icon);
        TestContainer c(m_server.settings());
        const QString id = deviceIdOf(c);
        // Each row with a blocked list has exactly one entry, so replacing the list with that
        // single entry loses nothing.
        if (policy.contains("blocked")) {
            QJsonObject entry = policy.value("blocked").toArray().at(0).toObject();
            entry.insert("device_id", id);
            policy.insert("blocked", QJsonArray{entry});
        }
        // Has to come before the page is created, or the check could be answered under the policy
        // set by init().
        m_server.setDevicePolicy(policy);

        QQmlEngine engine;
        configureQmlEngine(engine);
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Ciravo/app/gate/DeviceGate.qml"));
        // Declared after the engine and the component, so the page is destroyed before both of
        // them.
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        // The answer arrives through the event loop, so this polls until the page has changed. The
        // state is read only afterwards, when it is settled.
        QTRY_COMPARE(page->property("shown").toString(), shown);
        DeviceGateState *state = c->deviceGate();
        QCOMPARE(state->title(), title);
        QCOMPARE(state->message(), message);
        QCOMPARE(state->iconName(), icon);
        // The state was checked above; this checks that the page's own items show the same texts.
        if (!title.isEmpty()) {
            QCOMPARE(textOf(page.get(), "gateTitle"), title);
            QCOMPARE(textOf(page.get(), "gateMessage"), message);
        }
    }

    // A back end that does not answer: the splash for about six seconds, then the home screen.
    void slowBackEndShowsTheSplashForSixSecondsThenHome()
    {
        m_server.setDevicePolicy({{"minVersion", 101}}); // an answer that came in time would block
        // The delay outlasts the six seconds of the splash, so the move to the home screen cannot
        // come from the answer.
        m_server.addFault({{"path", "/backend/verify-device"}, {"delayMs", 9000}});
        TestContainer c(m_server.settings());
        // Fetched before the clock starts, so this lookup is not part of the measured time.
        deviceIdOf(c);

        QQmlEngine engine;
        configureQmlEngine(engine);
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Ciravo/app/gate/DeviceGate.qml"));
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        // No events have been processed since create(), so this is the page's very first state.
        QCOMPARE(page->property("shown").toString(), QStringLiteral("splash"));
        // qWait keeps the event loop running. A plain sleep would hold up the page's timers and
        // the network reply.
        QTest::qWait(5000);
        QCOMPARE(page->property("shown").toString(), QStringLiteral("splash"));
        // After the five seconds above, this allows a change up to about nine seconds. The clock
        // check below narrows that to between 5.9 and 7.5 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(page->property("shown").toString(), QStringLiteral("home"), 4000);
        QVERIFY2(clock.elapsed() >= 5900 && clock.elapsed() < 7500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(c->deviceGate()->phase(), DeviceGateState::Phase::Home);
    }
};

// The QML pages need a GUI application object, so the guiless main of the other tests would not do
// here.
QTEST_MAIN(DeviceGateTest)
#include "DeviceGateTest.moc"
