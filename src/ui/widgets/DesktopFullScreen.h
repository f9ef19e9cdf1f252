#pragma once

#include <QObject>

// Set by the player while it shows its own full screen; the window frame then draws no bar.
class DesktopFullScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    using QObject::QObject;

    bool active() const { return m_active; }
    void setActive(bool active)
    {
        if (m_active == active)
            return;
        m_active = active;
        Q_EMIT activeChanged();
    }

Q_SIGNALS:
    void activeChanged();

private:
    bool m_active = false;
};
