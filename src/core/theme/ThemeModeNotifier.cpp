#include "core/theme/ThemeModeNotifier.h"

#include "app/AppContainer.h"

#include <QJSEngine>

ThemeModeNotifier::ThemeModeNotifier(QObject *parent)
    : QObject(parent)
{
}

ThemeModeNotifier *ThemeModeNotifier::create(QQmlEngine *, QJSEngine *)
{
    auto *instance = AppContainer::current()->themeMode();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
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
