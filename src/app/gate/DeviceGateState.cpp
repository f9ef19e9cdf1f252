/*
 * Runs the device check once and turns its result into the phase, texts and icon of the gate page.
 * The phase stays Waiting until the check answers; the getters derive their values from the phase
 * and the stored reason on each call.
 */
#include "app/gate/DeviceGateState.h"

#include "core/l10n/FixedTexts.h"

#include <QPointer>

DeviceGateState::DeviceGateState(AsyncValue<DeviceCheckResult> *check, QObject *parent)
    : QObject(parent)
    , m_check(check)
{
}

QString DeviceGateState::title() const
{
    switch (m_phase) {
    case Phase::Blocked:
        return FixedTexts::deviceBlockedTitle();
    case Phase::UpdateRequired:
        return FixedTexts::updateRequiredTitle();
    // Waiting and Home have no title, and likewise no message or icon.
    default:
        return {};
    }
}

QString DeviceGateState::message() const
{
    switch (m_phase) {
    case Phase::Blocked:
        // A reason given by the check takes the place of the standard text.
        return m_reason.isEmpty() ? FixedTexts::deviceBlockedMessage() : m_reason;
    case Phase::UpdateRequired:
        return FixedTexts::updateRequiredMessage();
    default:
        return {};
    }
}

QString DeviceGateState::iconName() const
{
    switch (m_phase) {
    case Phase::Blocked:
        return QStringLiteral("padlock");
    case Phase::UpdateRequired:
        return QStringLiteral("download-circle");
    default:
        return {};
    }
}

void DeviceGateState::start()
{
    if (m_started)
        return;
    m_started = true;
    run();
}

QCoro::Task<> DeviceGateState::run()
{
    // The object may be destroyed during the wait; the members are touched only after this pointer
    // is tested.
    QPointer<DeviceGateState> self(this);
    Phase phase = Phase::Home; // a failed check lets the user in
    QString reason;
    try {
        const DeviceCheckResult result = co_await m_check->get();
        if (result.status == DeviceStatus::blocked)
            phase = Phase::Blocked;
        else if (result.status == DeviceStatus::updateRequired)
            phase = Phase::UpdateRequired;
        reason = result.reason;
    } catch (...) {
    }
    if (!self)
        co_return;
    // Both members are set before the one signal that all four properties share.
    m_reason = reason;
    m_phase = phase;
    Q_EMIT phaseChanged();
}
