#pragma once

#include <QObject>
#include <QString>

class PreferencesStore;

// The interface language, by language code only. English until the stored choice ("appLocale")
// has been read; the choice survives restarts.
class LocaleNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY localeChanged)
public:
    static constexpr const char *kPreferenceKey = "appLocale";

    explicit LocaleNotifier(PreferencesStore *preferences, QObject *parent = nullptr);

    QString languageCode() const { return m_languageCode; }

    // Publishes the new locale at once, then stores its language code.
    Q_INVOKABLE void setLocale(const QString &locale);

    // The language code the locale system reports for a locale name, with deprecated subtags
    // replaced by their current ones ("iw" gives "he").
    static QString canonicalLanguageCode(const QString &locale);

Q_SIGNALS:
    void localeChanged();

private:
    void load();
    void publish(const QString &code);

    PreferencesStore *m_preferences;
    QString m_languageCode = QStringLiteral("en");
};
