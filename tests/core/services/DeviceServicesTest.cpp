/*
 * Checks that a device id is made on first request, stored in the preferences and answered
 * unchanged afterwards, and that a desktop counts as a cloud-only device. The id tests set, read
 * or remove the stored preference directly to show what the service answers from it.
 */
#include "core/services/DeviceIdService.h"
#include "core/services/DeviceTypeService.h"
#include "core/storage/PreferencesStore.h"
#include "support/TestSupport.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QRegularExpression>
#include <QTest>

using TestAwait::await;

class DeviceServicesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deviceIdIsMadeOnceAndKept()
    {
        TestContainer c;
        const QString id = await(c->deviceIdService()->getDeviceId());
        QVERIFY2(QRegularExpression("^[0-9a-f]{64}$").match(id).hasMatch(), qPrintable(id));
        // The key is spelled out, so renaming it in the service fails here instead of quietly
        // giving existing installations a new id.
        QCOMPARE(c->preferences()->getString("ciravo_device_id"), id);
        QCOMPARE(await(c->deviceIdService()->getDeviceId()), id);
        c.restart();
        QCOMPARE(await(c->deviceIdService()->getDeviceId()), id);

        // Another installation has its own; clearing the preferences makes a new one.
        TestContainer other;
        QVERIFY(await(other->deviceIdService()->getDeviceId()) != id);
        c->preferences()->remove("ciravo_device_id");
        const QString fresh = await(c->deviceIdService()->getDeviceId());
        QVERIFY(fresh != id);
        QCOMPARE(fresh.size(), 64);
    }

    void storedIdIsAnsweredAsItIs()
    {
        TestContainer c;
        c->preferences()->setString("ciravo_device_id", "kept-from-an-older-build");
        QCOMPARE(await(c->deviceIdService()->getDeviceId()), QStringLiteral("kept-from-an-older-build"));
        // An empty stored value counts as no id: a new one of 64 characters is made.
        c->preferences()->setString("ciravo_device_id", "");
        QCOMPARE(await(c->deviceIdService()->getDeviceId()).size(), 64);
    }

    void desktopIsACloudOnlyDevice()
    {
        TestContainer c;
        QVERIFY(await(c->deviceTypeService()->isCloudOnlyDevice()));
    }
};

QTEST_GUILESS_MAIN(DeviceServicesTest)
#include "DeviceServicesTest.moc"
