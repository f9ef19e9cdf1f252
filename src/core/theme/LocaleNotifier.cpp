/*
 * Keeps the interface language code and announces its changes: load() publishes the stored code
 * from the event loop, and setLocale() reduces a choice to its language code, publishes it, then
 * stores it.
 */
#include "core/theme/LocaleNotifier.h"

#include "core/storage/PreferencesStore.h"

#include <QLocale>
#include <QTimer>

LocaleNotifier::LocaleNotifier(PreferencesStore *preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    // Loaded without holding up the caller; the interface stays English until then.
    QTimer::singleShot(0, this, &LocaleNotifier::load);
}

void LocaleNotifier::load()
{
    const auto stored = m_preferences->getString(QLatin1String(kPreferenceKey));
    publish(stored ? *stored : QStringLiteral("en"));
}

void LocaleNotifier::setLocale(const QString &locale)
{
    const QString code = canonicalLanguageCode(locale);
    publish(code);
    m_preferences->setString(QLatin1String(kPreferenceKey), code);
}

QString LocaleNotifier::canonicalLanguageCode(const QString &locale)
{
    // Cuts at the first "_" or "-": "pt_BR" and "zh-Hant" give "pt" and "zh".
    const QString languagePart = locale.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    const QLocale parsed(languagePart);
    // QLocale falls back to C for a name it does not know; the lowered text is kept instead.
    if (parsed.language() == QLocale::C || parsed.language() == QLocale::AnyLanguage)
        return languagePart.toLower();
    return QLocale::languageToCode(parsed.language());
}

void LocaleNotifier::publish(const QString &code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    Q_EMIT localeChanged();
}
