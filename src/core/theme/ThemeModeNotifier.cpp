/*
 * Switches the theme mode held in memory and signals real changes only: setting the current mode
 * emits nothing.
 */
#include "core/theme/ThemeModeNotifier.h"


ThemeModeNotifier::ThemeModeNotifier(QObject *parent)
    : QObject(parent)
{
}

void ThemeModeNotifier::toggle()
{
    setMode(m_mode == Mode::Light ? Mode::Dark : Mode::Light);
}

void ThemeModeNotifier::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}
