/*
 * Asks the back end whether this device may run and turns the JSON answer into a result, with
 * every doubtful outcome counted as ok. check() gets the device id, sends the request under a time
 * limit and passes the answer to interpretAnswer(), which decides without any I/O. Only an
 * explicit answer can therefore block the device or demand an update.
 */
#include "core/services/VerifyDeviceService.h"

#include "core/net/ApiClient.h"
#include "core/services/DeviceIdService.h"
#include "core/utils/AwaitWithin.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcVerifyDevice, "ciravo.verifydevice")

QString toString(DeviceStatus status)
{
    switch (status) {
    case DeviceStatus::ok:
        return QStringLiteral("DeviceStatus.ok");
    case DeviceStatus::blocked:
        return QStringLiteral("DeviceStatus.blocked");
    case DeviceStatus::updateRequired:
        return QStringLiteral("DeviceStatus.updateRequired");
    }
    return {};
}

namespace VerifyDevice {

DeviceCheckResult interpretAnswer(const QJsonObject &answer)
{
    const QJsonValue blocked = answer.value(QLatin1String("blocked"));
    // The block is tested before the update, so an answer with both flags true gives blocked.
    if (blocked.isBool() && blocked.toBool()) {
        const QJsonValue reason = answer.value(QLatin1String("reason"));
        if (reason.isString())
            return DeviceCheckResult::blocked(reason.toString());
        // A missing key reads as undefined and a JSON null as null; both still block, with an
        // empty reason.
        if (reason.isNull() || reason.isUndefined())
            return DeviceCheckResult::blocked(QString());
        // This path returns before "update_required" is read: {"blocked": true, "reason": 5,
        // "update_required": true} gives ok.
        qCDebug(lcVerifyDevice) << "[VerifyDevice] block reason is not a string; letting the device in";
        return DeviceCheckResult::ok();
    }
    const QJsonValue update = answer.value(QLatin1String("update_required"));
    if (update.isBool() && update.toBool())
        return DeviceCheckResult::updateRequired();
    return DeviceCheckResult::ok();
}

QCoro::Task<DeviceCheckResult> check(ApiClient *api, DeviceIdService *deviceIds, std::chrono::milliseconds limit)
{
    // The client may be destroyed while the coroutine waits for the device id; the pointer then
    // reads null and the check ends in ok.
    QPointer<ApiClient> client(api);
    try {
        const QString deviceId = co_await deviceIds->getDeviceId();
        if (!client)
            co_return DeviceCheckResult::ok();
        const std::optional<QJsonObject> answer = co_await awaitWithin(client->verifyDevice(deviceId), limit);
        if (!answer) {
            qCDebug(lcVerifyDevice) << "[VerifyDevice] no answer within" << limit.count() << "ms; letting the device in";
            co_return DeviceCheckResult::ok();
        }
        co_return interpretAnswer(*answer);
    } catch (const std::exception &e) {
        qCDebug(lcVerifyDevice).noquote() << "[VerifyDevice] check failed, letting the device in:" << e.what();
    } catch (...) {
        qCDebug(lcVerifyDevice) << "[VerifyDevice] check failed, letting the device in";
    }
    // Reached only from the two handlers above, since each path through the try block returns.
    co_return DeviceCheckResult::ok();
}

} // namespace VerifyDevice
