// Token storage with no secure store at all (no D-Bus session): everything still works through the
// preferences store.

#include "core/storage/PreferencesStore.h"
#include "core/storage/SecureStore.h"
#include "core/storage/TokenStorage.h"
#include "support/TestSupport.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QTest>

using TestAwait::await;

// Container, log capture and list of secrets are renewed for each test. A test registers each
// secret it uses, and cleanup() searches the log for all of them.
class TokenStorageFallbackTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContainer> m_container;
    std::unique_ptr<LogCapture> m_log;
    QStringList m_secrets;

    TokenStorage *storage() { return (*m_container)->tokenStorage(); }
    PreferencesStore *prefs() { return (*m_container)->preferences(); }
    // The list size makes each value unique within a test: a first secret("fpw") gives "fpw-f0x9",
    // and a second one with tag "wpw" gives "wpw-f1x9".
    QString secret(const QString &tag)
    {
        m_secrets.append(tag + QStringLiteral("-f") + QString::number(m_secrets.size()) + QStringLiteral("x9"));
        return m_secrets.constLast();
    }

private Q_SLOTS:
    // A skip in initTestCase() skips all tests of the class, not just this slot.
    void initTestCase()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows' credential store is always there: the fallback serves desktops without a secure store");
#endif
    }

    void init()
    {
        // The capture starts before the container and is read after the container is gone, so
        // messages from its start and its shutdown are searched too.
        m_log = std::make_unique<LogCapture>();
        m_container = std::make_unique<TestContainer>();
        m_secrets.clear();
    }

    void cleanup()
    {
        m_container.reset();
        for (const QString &s : std::as_const(m_secrets))
            QVERIFY2(!m_log->contains(s), qPrintable(QStringLiteral("a secret reached the log: ") + s));
        m_log.reset();
    }

    // Checks the premise of the class. write() answers an error text that is empty on success,
    // whereas read() reports its failure through failed().
    void theSecureStoreReallyFails()
    {
        SecureStore secure((*m_container)->paths().secureStoreService());
        QVERIFY(!await(secure.write("probe", "x")).isEmpty());
        QVERIFY(await(secure.read("probe")).failed());
    }

    void sessionGoesToThePreferencesStore()
    {
        const QString token = TestTokens::validJwt(secret("session"));
        // A JWT carries its claims base64url-encoded, so a search for the plain tag would miss a
        // logged token. The whole token is therefore registered as well.
        m_secrets.append(token);
        const QString refresh = secret("refresh");
        await(storage()->saveToken(token));
        await(storage()->saveRefreshToken(refresh));
        QCOMPARE(prefs()->getString("ciravo_jwt_fallback"), token);
        QCOMPARE(prefs()->getString("ciravo_refresh_token"), refresh);

        // After the restart the values have to come back from storage. storage() and prefs() look
        // their objects up on each call and so reach the new ones.
        m_container->restart();
        QCOMPARE(await(storage()->getToken()), token);
        QCOMPARE(await(storage()->getRefreshToken()), refresh);

        await(storage()->saveLoginOrigin("firebase"));
        await(storage()->deleteToken());
        for (const char *key : {"ciravo_jwt_fallback", "ciravo_refresh_token", "ciravo_login_origin"})
            QVERIFY2(!prefs()->contains(key), key);
        QCOMPARE(await(storage()->getToken()), std::nullopt);
    }

    void hostCredentialsGoToThePreferencesStoreWithTheFlagOff()
    {
        const QString fpw = secret("fpw"), wpw = secret("wpw");
        await(storage()->saveFshareCredentials("f@x.vn", fpw));
        await(storage()->saveWebDavCredentials("http://nas:5005", "me", wpw));
        // The flag must be present and false, which is not the same as missing: the save records
        // that the secure store did not take the values.
        QCOMPARE(prefs()->getBool("fshare_keychain_ok"), std::optional<bool>(false));
        QCOMPARE(prefs()->getBool("webdav_keychain_ok"), std::optional<bool>(false));
        QCOMPARE(prefs()->getString("fshare_vip_password"), fpw);

        m_container->restart();
        QCOMPARE(await(storage()->getFshareCredentials()), (EmailCredentials{"f@x.vn", fpw}));
        // The order differs between the two sides: saving takes address, user, password, while the
        // struct starts with the password.
        QCOMPARE(await(storage()->getWebDavCredentials()), (WebDavCredentials{wpw, "http://nas:5005", "me"}));

        // Deletes fail in the secure store and still clear the preferences copies.
        await(storage()->saveFshareSession(secret("ftok"), "sid"));
        // Removing the account also removes its session, hence the two session keys in the list
        // below. The WebDAV account must survive this.
        await(storage()->deleteFshareCredentials());
        for (const char *key : {"fshare_vip_email", "fshare_vip_password", "fshare_keychain_ok", "fshare_session_token",
                                "fshare_session_id"})
            QVERIFY2(!prefs()->contains(key), key);
        QVERIFY(await(storage()->getWebDavCredentials()));
    }

    void sessionsAndSuggestionsFallBackToo()
    {
        const QString access = secret("ptok"), spw = secret("spw");
        await(storage()->savePikPakSession(access));
        await(storage()->saveSuggestedPikPakCredentials("p@x.com", spw));
        // The access token has the same key name in both stores; only the session JWT uses a
        // separate fallback name.
        QCOMPARE(prefs()->getString("pikpak_access_token"), access);
        QCOMPARE(await(storage()->getPikPakSession()), access);
        QCOMPARE(await(storage()->getSuggestedPikPakCredentials()), (EmailCredentials{"p@x.com", spw}));
        await(storage()->deleteSuggestedPikPakCredentials());
        await(storage()->deletePikPakSession());
        QCOMPARE(await(storage()->getSuggestedPikPakCredentials()), std::nullopt);
        QVERIFY(!prefs()->contains("pikpak_access_token"));
    }
};

// Written by hand because the environment must be set before the application object exists and
// before anything connects to the bus; a connection already made would not notice the change.
int main(int argc, char **argv)
{
    // No session bus (and no X display to start one from): the secure store cannot be reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ciravo-test-no-bus");
    qunsetenv("DISPLAY");
    QCoreApplication app(argc, argv);
    TokenStorageFallbackTest test;
    // qExec() returns the number of failed tests, so the exit code is zero only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "TokenStorageFallbackTest.moc"
