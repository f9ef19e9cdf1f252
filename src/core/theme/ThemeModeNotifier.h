#pragma once

#include <QObject>

// The theme mode. Lives only in memory: every start begins dark.
class ThemeModeNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY modeChanged)
public:
    enum class Mode { Light, Dark };
    Q_ENUM(Mode)

    explicit ThemeModeNotifier(QObject *parent = nullptr);

    Mode mode() const { return m_mode; }
    bool isDark() const { return m_mode == Mode::Dark; }

    // Light becomes dark; any other mode becomes light.
    Q_INVOKABLE void toggle();
    void setMode(Mode mode);

Q_SIGNALS:
    void modeChanged();

private:
    Mode m_mode = Mode::Dark;
};
