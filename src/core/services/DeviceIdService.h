#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class PreferencesStore;

// The stable identifier of this installation: 64 lower-case hexadecimal characters, made once from
// secure random bytes and kept in the preferences store.
class DeviceIdService : public QObject {
    Q_OBJECT
public:
    explicit DeviceIdService(PreferencesStore *preferences, QObject *parent = nullptr);

    QCoro::Task<QString> getDeviceId();

private:
    QPointer<PreferencesStore> m_prefs;
};
