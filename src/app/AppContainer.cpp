#include "app/AppContainer.h"

#include "app/DeepLinkIntake.h"
#include "core/l10n/Strings.h"
#include "core/storage/PreferencesStore.h"
#include "core/widgets/DesktopFullScreen.h"
#include "features/video_player/MediaEngine.h"
#include "core/theme/LocaleNotifier.h"
#include "core/theme/ThemeModeNotifier.h"

#include <QLoggingCategory>
#include <QThreadPool>

Q_LOGGING_CATEGORY(lcContainer, "ciravo.container")

namespace {
AppContainer *g_current = nullptr;
}

AppContainer::AppContainer(AppSettings settings, AppPaths paths, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_paths(std::move(paths))
{
    g_current = this;
}

AppContainer::~AppContainer()
{
    // Services are destroyed in reverse order of their members; the preferences store goes last
    // so that services may still write while they shut down.
    m_desktopFullScreen.reset();
    m_deepLinks.reset();
    m_strings.reset();
    m_locale.reset();
    m_themeMode.reset();
    m_preferences.reset();
    if (g_current == this)
        g_current = nullptr;
}

AppContainer *AppContainer::current()
{
    return g_current;
}

PreferencesStore *AppContainer::preferences()
{
    return lazy(m_preferences, [this] { return std::make_unique<PreferencesStore>(m_paths.preferencesFile()); });
}

ThemeModeNotifier *AppContainer::themeMode()
{
    return lazy(m_themeMode, [] { return std::make_unique<ThemeModeNotifier>(); });
}

LocaleNotifier *AppContainer::locale()
{
    return lazy(m_locale, [this] { return std::make_unique<LocaleNotifier>(preferences()); });
}

Strings *AppContainer::strings()
{
    return lazy(m_strings, [this] { return std::make_unique<Strings>(locale(), m_settings); });
}

DeepLinkIntake *AppContainer::deepLinks()
{
    return lazy(m_deepLinks, [this] { return std::make_unique<DeepLinkIntake>(m_paths.instanceSocketName()); });
}

void AppContainer::startMediaEngine()
{
    QThreadPool::globalInstance()->start([] {
        QString error;
        if (!MediaEngine::initializeOnce(&error))
            qCWarning(lcContainer).noquote() << "[Startup] media engine unavailable:" << error;
    });
}

DesktopFullScreen *AppContainer::desktopFullScreen()
{
    return lazy(m_desktopFullScreen, [] { return std::make_unique<DesktopFullScreen>(); });
}
