#pragma once

#include <QCoroTask>
#include <QObject>

// The kind of device this is, as the host account dialogs need it.
class DeviceTypeService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True: a desktop takes its host accounts from the cloud (entered on another device) only.
    QCoro::Task<bool> isCloudOnlyDevice() const { co_return true; }
};
