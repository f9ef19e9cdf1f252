#pragma once

#include "core/l10n/AppStringFields.h"
#include "core/l10n/AppStrings.h"
#include "core/l10n/FixedTexts.h"

#include <QObject>
#include <QString>

class LocaleNotifier;

// The interface texts of the language in effect, for QML: `Strings.tabAll`, `Strings.nEpisodes(3)`,
// and the texts given in one language only: `Strings.playerBack`.
// Follows the interface language (AppLocale) and signals one change for all texts when the table
// switches. The two tables are built once, with the deployment settings filled in.
class Strings : public QObject {
    Q_OBJECT

#define CIRAVO_STRINGS_PROPERTY(name) Q_PROPERTY(QString name READ name NOTIFY stringsChanged)
#define CIRAVO_STRINGS_KEYWORD_PROPERTY(cppName, qmlName) \
    Q_PROPERTY(QString qmlName READ cppName NOTIFY stringsChanged)
    CIRAVO_APP_STRING_FIELDS(CIRAVO_STRINGS_PROPERTY, CIRAVO_STRINGS_KEYWORD_PROPERTY)
#undef CIRAVO_STRINGS_PROPERTY
#undef CIRAVO_STRINGS_KEYWORD_PROPERTY

    // The texts in one language only (FixedTexts), the same in either interface language.
#define CIRAVO_STRINGS_FIXED_PROPERTY(name, text) Q_PROPERTY(QString name READ name CONSTANT)
    CIRAVO_FIXED_TEXTS(CIRAVO_STRINGS_FIXED_PROPERTY)
#undef CIRAVO_STRINGS_FIXED_PROPERTY

public:
    Strings(LocaleNotifier *locale, const AppSettings &settings, QObject *parent = nullptr);

    // The table in effect, for C++ callers.
    const AppStrings &table() const { return *m_current; }

#define CIRAVO_STRINGS_GETTER(name) \
    QString name() const { return m_current->name; }
#define CIRAVO_STRINGS_KEYWORD_GETTER(cppName, qmlName) CIRAVO_STRINGS_GETTER(cppName)
    CIRAVO_APP_STRING_FIELDS(CIRAVO_STRINGS_GETTER, CIRAVO_STRINGS_KEYWORD_GETTER)
#undef CIRAVO_STRINGS_GETTER
#undef CIRAVO_STRINGS_KEYWORD_GETTER

#define CIRAVO_STRINGS_FIXED_GETTER(name, text) \
    QString name() const { return FixedTexts::name(); }
    CIRAVO_FIXED_TEXTS(CIRAVO_STRINGS_FIXED_GETTER)
#undef CIRAVO_STRINGS_FIXED_GETTER

    Q_INVOKABLE QString nAdded(int n) const { return bound().nAdded(n); }
    Q_INVOKABLE QString nEpisodes(int n) const { return bound().nEpisodes(n); }
    Q_INVOKABLE QString nextEpisodeInN(int n) const { return bound().nextEpisodeInN(n); }
    Q_INVOKABLE QString fileAdded(const QString &name) const { return bound().fileAdded(name); }
    Q_INVOKABLE QString unsupportedFormat(const QString &extension) const
    {
        return bound().unsupportedFormat(extension);
    }
    Q_INVOKABLE QString addNItems(int n) const { return bound().addNItems(n); }
    Q_INVOKABLE QString nItems(int n) const { return bound().nItems(n); }
    Q_INVOKABLE QString nEpisodesLoaded(int n) const { return bound().nEpisodesLoaded(n); }
    Q_INVOKABLE QString nSelected(int n) const { return bound().nSelected(n); }

Q_SIGNALS:
    void stringsChanged();

private:
    void followLocale();
    // The table in effect, read as a QML binding's dependency (see Strings.cpp).
    const AppStrings &bound() const;

    LocaleNotifier *m_locale;
    const AppStrings m_english;
    const AppStrings m_vietnamese;
    const AppStrings *m_current;
};
