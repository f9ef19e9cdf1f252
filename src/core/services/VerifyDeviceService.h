#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <chrono>

class ApiClient;
class DeviceIdService;

enum class DeviceStatus { ok, blocked, updateRequired };

// "DeviceStatus.ok", "DeviceStatus.blocked", "DeviceStatus.updateRequired"
QString toString(DeviceStatus status);

// The back end's decision on this device for this run.
struct DeviceCheckResult {
    DeviceStatus status = DeviceStatus::ok;
    QString reason; // the back end's explanation of a block; empty otherwise

    static DeviceCheckResult ok() { return {DeviceStatus::ok, QString()}; }
    static DeviceCheckResult updateRequired() { return {DeviceStatus::updateRequired, QString()}; }
    static DeviceCheckResult blocked(QString reason) { return {DeviceStatus::blocked, std::move(reason)}; }
    bool operator==(const DeviceCheckResult &) const = default;
};

namespace VerifyDevice {

constexpr std::chrono::milliseconds requestLimit{6000};

// Reads the back end's answer. Only the JSON boolean true counts for "blocked" and
// "update_required"; a block whose "reason" is neither a string nor null is no decision (ok).
DeviceCheckResult interpretAnswer(const QJsonObject &answer);

// Asks the back end once, bounding the request (not the device id) to `limit`. Never throws: any
// failure lets the device in.
QCoro::Task<DeviceCheckResult> check(ApiClient *api, DeviceIdService *deviceIds,
                                     std::chrono::milliseconds limit = requestLimit);

} // namespace VerifyDevice
