#pragma once

#include "core/services/VerifyDeviceService.h"
#include "core/utils/AsyncValue.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

// What the page of the route "/" shows: the splash while the device check runs, then the home
// screen, or a page that keeps a barred or outdated device out for the rest of the run.
class DeviceGateState : public QObject {
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString title READ title NOTIFY phaseChanged)
    Q_PROPERTY(QString message READ message NOTIFY phaseChanged)
    Q_PROPERTY(QString iconName READ iconName NOTIFY phaseChanged)
public:
    enum class Phase { Waiting, Home, Blocked, UpdateRequired };
    Q_ENUM(Phase)

    explicit DeviceGateState(AsyncValue<DeviceCheckResult> *check, QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    QString title() const;
    QString message() const;
    QString iconName() const;

    // Starts the check on the first call; later calls change nothing.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void phaseChanged();

private:
    QCoro::Task<> run();

    AsyncValue<DeviceCheckResult> *m_check;
    bool m_started = false;
    Phase m_phase = Phase::Waiting;
    QString m_reason;
};
