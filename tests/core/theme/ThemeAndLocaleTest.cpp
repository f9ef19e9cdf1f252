/*
 * Tests the light or dark mode and the display language through a container that can be restarted.
 * The tests that need state build their own TestContainer, act on a notifier or the preferences,
 * and in several cases read the result again after restart(). The mode returns to dark, while the
 * language comes back through the "appLocale" preference. That preference is read some time after
 * the notifier exists, so the checks on a restored language poll instead of comparing once.
 */
#include "core/storage/PreferencesStore.h"
#include "core/theme/LocaleNotifier.h"
#include "core/theme/ThemeModeNotifier.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

class ThemeAndLocaleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void themeStartsDarkAndToggles()
    {
        TestContainer c;
        ThemeModeNotifier *theme = c->themeMode();
        QVERIFY(theme->isDark());
        theme->toggle();
        QCOMPARE(theme->mode(), ThemeModeNotifier::Mode::Light);
        theme->toggle();
        QCOMPARE(theme->mode(), ThemeModeNotifier::Mode::Dark);
        // Leaves the mode light, so the dark mode found after the restart cannot be a leftover.
        theme->toggle();
        c.restart(); // the mode is not stored: every start is dark
        QVERIFY(c->themeMode()->isDark());
    }

    void storedLanguageIsLoaded_data()
    {
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing stored") << "" << "en";
        QTest::newRow("vi") << "vi" << "vi";
        QTest::newRow("other language") << "fr" << "fr";
    }

    void storedLanguageIsLoaded()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TestContainer c;
        if (!stored.isEmpty())
            c->preferences()->setString("appLocale", stored);
        c.restart();
        LocaleNotifier *locale = c->locale();
        // Must stay ahead of anything that runs the event loop: the polling check below does, and
        // that lets the stored value arrive.
        QCOMPARE(locale->languageCode(), QStringLiteral("en")); // English until the store is read
        QTRY_COMPARE(locale->languageCode(), expected);
    }

    void setLocalePublishesAndPersists()
    {
        TestContainer c;
        LocaleNotifier *locale = c->locale();
        // The spy is connected before the change, or the signal would be missed.
        QSignalSpy changed(locale, &LocaleNotifier::localeChanged);
        locale->setLocale("vi");
        QCOMPARE(locale->languageCode(), QStringLiteral("vi")); // at once
        QCOMPARE(changed.count(), 1);
        QCOMPARE(*c->preferences()->getString("appLocale"), QStringLiteral("vi"));
        c.restart();
        QTRY_COMPARE(c->locale()->languageCode(), QStringLiteral("vi"));
    }

    void canonicalLanguageCode_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::newRow("vi") << "vi" << "vi";
        QTest::newRow("vi_VN") << "vi_VN" << "vi";
        QTest::newRow("en-US") << "en-US" << "en";
        // "iw" is the old ISO 639 code for Hebrew and "he" the current one.
        QTest::newRow("deprecated iw") << "iw" << "he";
        QTest::newRow("fr") << "fr" << "fr";
    }

    void canonicalLanguageCode()
    {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        QCOMPARE(LocaleNotifier::canonicalLanguageCode(locale), code);
    }
};

QTEST_GUILESS_MAIN(ThemeAndLocaleTest)
#include "ThemeAndLocaleTest.moc"
