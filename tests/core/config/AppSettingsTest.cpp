/*
 * Checks the built-in settings and the JSON overlay that can replace some of them. Each overlay
 * test starts from a fresh copy of the defaults, loads a file over it and compares the result with
 * the defaults again. A good file changes just the keys it names; a bad one is refused as a whole,
 * with an error text.
 */
#include "core/config/AppSettings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class AppSettingsTest : public QObject {
    Q_OBJECT

    static QString writeFile(const QTemporaryDir &dir, const QByteArray &content)
    {
        // The file is closed and its content flushed when f goes out of scope, so it is complete
        // by the time the caller loads it. The caller's temporary folder owns it and removes it.
        QFile f(dir.filePath("settings.json"));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    }

private Q_SLOTS:
    void defaultsAreComplete()
    {
        const AppSettings s = AppSettings::defaults();
        // This list is kept by hand: a new text setting is checked only once it is added here.
        const QStringList texts{s.backendBaseUrl, s.identityBaseUrl, s.secureTokenBaseUrl, s.identityApiKey,
                                s.documentDbBaseUrl, s.cloudProjectId, s.tokenIssuerPrefix, s.googleDriveApiBaseUrl,
                                s.googleApiKey, s.graphApiBaseUrl, s.googleDriveWebHost, s.oneDriveShortLinkHost,
                                s.oneDriveWebHost, s.sharePointDomainSuffix, s.fshareDomain, s.fshareApiBaseUrl,
                                s.fshareWebBaseUrl, s.fshareDefaultUserAgent, s.fshareFallbackAppKey,
                                s.fshareReferralNumber, s.pikpakUserApiBaseUrl, s.pikpakDriveApiBaseUrl,
                                s.pikpakWebOrigin, s.pikpakPackageName, s.pikpakClientId, s.pikpakClientVersion,
                                s.imageServiceBaseUrl, s.metadataWebHost, s.metadataWebUrl, s.supportEmail, s.makerDomain,
                                s.websiteUrl, s.fanpageUrl};
        for (const QString &t : texts)
            QVERIFY(!t.isEmpty());
        QCOMPARE(s.externalApiDomains.size(), 5);
        QCOMPARE(s.pikpakCaptchaSalts.size(), 10);
        // Shapes the host clients rely on.
        QCOMPARE(s.fshareDefaultUserAgent.size(), 21);
        // With the length of 21 fixed above, the hyphen and the six trailing characters leave 14
        // lowercase letters in front.
        QVERIFY(QRegularExpression("^[a-z]+-[A-Z0-9]{6}$").match(s.fshareDefaultUserAgent).hasMatch());
        QVERIFY(QRegularExpression("^[A-Za-z0-9+]{40}$").match(s.fshareFallbackAppKey).hasMatch());
        QVERIFY(QRegularExpression("^[A-Za-z0-9]{16}$").match(s.pikpakClientId).hasMatch());
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(s.pikpakClientVersion).hasMatch());
        // Only the length is compared, so a failure does print the two sizes but not the key.
        QCOMPARE(s.googleApiKey.size(), 39);
        QVERIFY(s.tokenIssuerPrefix.endsWith('/'));
    }

    void overlayReplacesOnlyGivenKeys()
    {
        QTemporaryDir dir;
        // One text and one list. The list replaces the default instead of adding to it: the ten
        // default salts become exactly "a" and "b".
        const QString path = writeFile(dir, "{\"backendBaseUrl\": \"http://127.0.0.1:9\", \"pikpakCaptchaSalts\": [\"a\", \"b\"]}");
        AppSettings s = AppSettings::defaults();
        QString error;
        QVERIFY2(AppSettings::loadOverlay(path, &s, &error), qPrintable(error));
        QCOMPARE(s.backendBaseUrl, QStringLiteral("http://127.0.0.1:9"));
        QCOMPARE(s.pikpakCaptchaSalts, (QStringList{"a", "b"}));
        QCOMPARE(s.supportEmail, AppSettings::defaults().supportEmail);
        // The prefix is put together from two other settings, so an overlay that changes either of
        // them changes it too.
        QCOMPARE(s.documentsUrlPrefix(), s.documentDbBaseUrl + "/v1/projects/" + s.cloudProjectId + "/databases/(default)/documents/");
    }

    // Each row breaks one rule: the file must be a JSON object, each value must have the type of
    // its setting, including the items of a list, and each key must be known.
    void badOverlaysLeaveSettingsUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("{nope");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("number for text") << QByteArray("{\"backendBaseUrl\": 5}");
        QTest::newRow("text for list") << QByteArray("{\"externalApiDomains\": \"a\"}");
        QTest::newRow("number in list") << QByteArray("{\"externalApiDomains\": [\"a\", 1]}");
        // Differs from the real key only in the case of "URL". Keys are matched exactly, and a
        // misspelt one is an error, not something to skip.
        QTest::newRow("unknown key") << QByteArray("{\"backendBaseURL\": \"x\"}");
        // The valid address must not be kept when another key in the same file is bad.
        QTest::newRow("good then bad") << QByteArray("{\"supportEmail\": \"x@y\", \"fanpageUrl\": null}");
    }

    void badOverlaysLeaveSettingsUntouched()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        AppSettings s = AppSettings::defaults();
        QString error;
        QVERIFY(!AppSettings::loadOverlay(writeFile(dir, content), &s, &error));
        QVERIFY(!error.isEmpty());
        // These are the two settings that rows above try to change, so a partly applied overlay
        // would show here.
        QCOMPARE(s.supportEmail, AppSettings::defaults().supportEmail);
        QCOMPARE(s.backendBaseUrl, AppSettings::defaults().backendBaseUrl);
    }

    void missingFile()
    {
        AppSettings s = AppSettings::defaults();
        QString error;
        QVERIFY(!AppSettings::loadOverlay("/nonexistent/settings.json", &s, &error));
        // The message has to name the file, so that a wrong path can be recognised from it.
        QVERIFY(error.contains("/nonexistent/settings.json"));
    }
};

QTEST_GUILESS_MAIN(AppSettingsTest)
#include "AppSettingsTest.moc"
