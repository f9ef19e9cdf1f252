#include "ui/l10n/Strings.h"

#include "core/theme/LocaleNotifier.h"

#include <QJSEngine>

Strings::Strings(LocaleNotifier *locale, const AppSettings &settings, QObject *parent)
    : QObject(parent)
    , m_locale(locale)
    , m_english(AppStrings::english().withSettings(settings))
    , m_vietnamese(AppStrings::vietnamese().withSettings(settings))
    , m_current(&m_english)
{
    connect(m_locale, &LocaleNotifier::localeChanged, this, &Strings::followLocale);
    followLocale();
}

void Strings::followLocale()
{
    const AppStrings *next = l10n(m_locale->languageCode()).isVietnamese() ? &m_vietnamese : &m_english;
    if (next == m_current)
        return;
    m_current = next;
    Q_EMIT stringsChanged();
}

// A QML binding re-evaluates when a property it read changes, but a call into C++ reads nothing
// the engine sees: `text: Strings.nEpisodes(n)` would keep the old language. So each method reads
// `languageCode` through the QML engine, which makes the table switch a dependency of the
// binding that is being evaluated (if any).
const AppStrings &Strings::bound() const
{
    if (QJSEngine *engine = qjsEngine(this))
        engine->toScriptValue(const_cast<Strings *>(this)).property(QStringLiteral("languageCode"));
    return *m_current;
}
