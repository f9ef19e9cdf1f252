// Token storage on a real Secret Service (run in a private D-Bus session with an unlocked keyring).

#include "core/storage/CredentialEntries.h"
#include "core/storage/PreferencesStore.h"
#include "core/storage/SecureStore.h"
#include "core/storage/TokenStorage.h"
#ifndef Q_OS_WIN
#include "support/SecretServiceControl.h"
#endif
#include "support/TestSupport.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

using TestAwait::await;

// Each test gets a new container and checks a result from two sides: through TokenStorage, and
// directly in the secure store or the preferences. The direct look is needed because TokenStorage
// hides which of the two stores answered. Tests that need a state TokenStorage would not produce
// write to one store directly.
class TokenStorageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContainer> m_container;
    std::unique_ptr<LogCapture> m_log;
    QStringList m_secrets; // every secret a test used; none may reach the log

    TokenStorage *storage() { return (*m_container)->tokenStorage(); }
    PreferencesStore *prefs() { return (*m_container)->preferences(); }
    // Built on the service name of the current container, so it sees the entries TokenStorage
    // works with, but without its fallback to the preferences.
    SecureStore secure() { return SecureStore((*m_container)->paths().secureStoreService()); }
    // The value joins the tag, the address of the test object in hexadecimal and the current list
    // size. The size keeps two secrets with the same tag apart within a test.
    QString secret(const QString &tag)
    {
        const QString value = tag + QStringLiteral("-") + QString::number(quintptr(this), 16)
            + QString::number(m_secrets.size());
        m_secrets.append(value);
        return value;
    }
    std::optional<QString> secureValue(const QString &key)
    {
        const SecureStore::Read read = await(secure().read(key));
        // QVERIFY2 contains a plain return, which does not compile in a function that returns a
        // value, so it sits in a lambda. A failed read marks the test as failed, but the function
        // still goes on and returns what it has.
        [&] { QVERIFY2(!read.failed(), qPrintable(read.error)); }();
        return read.value;
    }

private Q_SLOTS:
    void init()
    {
        m_log = std::make_unique<LogCapture>();
        m_container = std::make_unique<TestContainer>();
        m_secrets.clear();
        // The store must really work here, or every test below would pass on the fallback.
        QCOMPARE(await(secure().write(QStringLiteral("probe"), QStringLiteral("x"))), QString());
    }

    void cleanup()
    {
        // The container goes first, so whatever it logs while shutting down is part of the search.
        m_container.reset();
        for (const QString &s : std::as_const(m_secrets))
            QVERIFY2(!m_log->contains(s), qPrintable(QStringLiteral("a secret reached the log: ") + s));
        m_log.reset();
    }

    void sessionTokenLivesInTheSecureStoreOnly()
    {
        const QString token = TestTokens::validJwt(secret("session"));
        // The token is registered next to the tag inside it, because the encoded claims of a JWT
        // do not show the tag as plain text.
        m_secrets.append(token);
        await(storage()->saveToken(token));
        QCOMPARE(secureValue("ciravo_jwt_token"), token);
        QVERIFY(!prefs()->contains("ciravo_jwt_fallback"));
        QCOMPARE(await(storage()->getToken()), token);

        m_container->restart();
        QCOMPARE(await(storage()->getToken()), token);
    }

    // Reading without a session must have no side effect: comparing the full list of keys would
    // reveal a flag or an empty entry left behind by the read.
    void noTokenAnywhereAnswersNoneAndChangesNothing()
    {
        prefs()->setString("unrelated", "1");
        const QStringList keysBefore = prefs()->keys();
        QCOMPARE(await(storage()->getToken()), std::nullopt);
        QCOMPARE(prefs()->keys(), keysBefore);
    }

    // The token has a "sub" claim and no "exp". No refresh token is stored here, so treating a
    // missing expiry as expired would end the session and answer none.
    void tokenWithoutExpiryNeverExpires()
    {
        const QString token = TestTokens::jwt({{"sub", secret("noexp")}});
        m_secrets.append(token);
        await(storage()->saveToken(token));
        QCOMPARE(await(storage()->getToken()), token);
    }

    // Values left in the preferences store by an earlier failed secure write are still found.
    void fallbackCopiesAreReadWhenTheSecureStoreHasNone()
    {
        const QString token = TestTokens::validJwt(secret("fallback"));
        const QString refresh = secret("refresh");
        m_secrets.append(token);
        // The session token has different names in the two stores, ciravo_jwt_token and
        // ciravo_jwt_fallback, while the refresh token uses the same name in both.
        prefs()->setString("ciravo_jwt_fallback", token);
        prefs()->setString("ciravo_refresh_token", refresh);
        QCOMPARE(await(storage()->getToken()), token);
        QCOMPARE(await(storage()->getRefreshToken()), refresh);

        // A successful secure write replaces the plain copy.
        const QString newer = secret("refresh2");
        await(storage()->saveRefreshToken(newer));
        // Old and new value differ, so the last read cannot pass on the old copy; the checks here
        // also show that the copy is gone and not merely outranked.
        QCOMPARE(secureValue("ciravo_refresh_token"), newer);
        QVERIFY(!prefs()->contains("ciravo_refresh_token"));
        QCOMPARE(await(storage()->getRefreshToken()), newer);
    }

    void emptyRefreshTokenIsNotWrittenAndCountsAsAbsent()
    {
        // Saving an empty token must leave both stores without an entry, not with an empty one.
        await(storage()->saveRefreshToken(QString()));
        QCOMPARE(secureValue("ciravo_refresh_token"), std::nullopt);
        QVERIFY(!prefs()->contains("ciravo_refresh_token"));

        // An empty secure value falls through to the preferences copy.
        QCOMPARE(await(secure().write("ciravo_refresh_token", QString())), QString());
        // With an empty secure value and no copy in the preferences, the answer is none and not an
        // empty string, so a caller never mistakes it for a token.
        QCOMPARE(await(storage()->getRefreshToken()), std::nullopt);
        const QString refresh = secret("refresh");
        prefs()->setString("ciravo_refresh_token", refresh);
        QCOMPARE(await(storage()->getRefreshToken()), refresh);
    }

    void deleteTokenEndsTheWholeSession()
    {
        const QString token = TestTokens::validJwt(secret("s"));
        m_secrets.append(token);
        await(storage()->saveToken(token));
        await(storage()->saveRefreshToken(secret("r")));
        await(storage()->saveLoginOrigin("nimbra"));
        // The plain copies are planted after the saves, since a successful secure write removes
        // them. Both stores then hold a session, and deleteToken() has to clear the two of them.
        prefs()->setString("ciravo_jwt_fallback", TestTokens::validJwt("old"));
        prefs()->setString("ciravo_refresh_token", secret("oldr"));
        await(storage()->saveFshareCredentials("a@b.c", secret("pw")));

        await(storage()->deleteToken());

        QCOMPARE(secureValue("ciravo_jwt_token"), std::nullopt);
        QCOMPARE(secureValue("ciravo_refresh_token"), std::nullopt);
        for (const char *key : {"ciravo_jwt_fallback", "ciravo_refresh_token", "ciravo_login_origin"})
            QVERIFY2(!prefs()->contains(key), key);
        QCOMPARE(await(storage()->getToken()), std::nullopt);
        QCOMPARE(await(storage()->getLoginOrigin()), std::nullopt);
        // Host accounts do not belong to the session.
        QVERIFY(await(storage()->getFshareCredentials()));
    }

    // A new session written while the store refuses writes goes to the preferences store; the
    // older token the secure store still holds never wins over it, now or after a restart.
    void aTokenWrittenWhileTheStoreRefusesWinsOverAnOlderOne()
    {
#ifdef Q_OS_WIN
        QSKIP("puts the Secret Service into a desktop keyring's states (locked, not answering); Windows' "
              "credential store has neither");
#else
        // Both tokens are valid, so expiry cannot decide between them: the newer one has to win
        // because of where and when it was written.
        const QString older = TestTokens::validJwt(secret("older"));
        const QString newer = TestTokens::validJwt(secret("newer"));
        m_secrets << older << newer;
        await(storage()->saveToken(older));

        QVERIFY(SecretServiceControl::lockLoginKeyring());
        // A failed check returns from the test at once. The guard unlocks the keyring even then,
        // or the following tests would find it locked.
        auto unlock = qScopeGuard([] { SecretServiceControl::unlockLoginKeyring(); });
        await(storage()->saveToken(newer));
        // From here on the unlocking is done by the next line, which checks its result; the guard
        // would ignore it.
        unlock.dismiss();
        QVERIFY(SecretServiceControl::unlockLoginKeyring());

        // The fallback holds the newer token although the secure store, working again, was last
        // given the older one. A read that always preferred the secure store would bring back the
        // older session.
        QCOMPARE(await(storage()->getToken()), newer);
        m_container->restart();
        QCOMPARE(await(storage()->getToken()), newer);
        QCOMPARE(secureValue("ciravo_jwt_token"), std::nullopt); // the older one went at the first chance

        // Saving the older token again makes the direction clear: the latest save wins, whichever
        // token it carries.
        await(storage()->saveToken(older)); // the store works again: it takes the session back
        QCOMPARE(secureValue("ciravo_jwt_token"), older);
        QVERIFY(!prefs()->contains("ciravo_jwt_fallback"));
        QCOMPARE(await(storage()->getToken()), older);
#endif
    }

    // Every call of the store has a time-out: a keyring locked with nobody to answer its prompt, or
    // a keyring daemon that stops answering mid-call, never holds a sign-in up. The session goes to
    // the owner-only fallback, later calls do not wait again, and once the store answers again it
    // takes the session back.
    void aStoreThatDoesNotAnswerHoldsNothingUp_data()
    {
        // The two rows fail differently: a locked keyring still has a running daemon that waits
        // for a person, while a paused daemon does not respond to anything.
        QTest::addColumn<bool>("locked");
        QTest::newRow("locked, nobody answers the prompt") << true;
        QTest::newRow("the daemon stops answering") << false;
    }
    void aStoreThatDoesNotAnswerHoldsNothingUp()
    {
#ifdef Q_OS_WIN
        QSKIP("puts the Secret Service into a desktop keyring's states (locked, not answering); Windows' "
              "credential store has neither");
#else
        QFETCH(bool, locked);
        const QString token = TestTokens::validJwt(secret("token"));
        const QString later = TestTokens::validJwt(secret("later"));
        m_secrets << token << later;
        std::unique_ptr<QProcess> prompter;
        // Stays 0 in the locked row, where no process is paused; in the other row 0 means that
        // pausing failed.
        pid_t paused = 0;
        if (locked) {
            // The silent prompter is started before the keyring is locked, so it is already in
            // place when a write brings up the prompt.
            prompter = SecretServiceControl::silentPrompter();
            QVERIFY(prompter);
            QVERIFY(SecretServiceControl::lockLoginKeyring());
        } else {
            paused = SecretServiceControl::pauseService();
            QVERIFY(paused != 0);
        }
        // Captures by reference and so uses the values at the time it runs. The daemon is resumed
        // before the unlocking, because a paused one could not carry that out.
        auto answerAgain = qScopeGuard([&] {
            if (prompter)
                prompter->kill();
            SecretServiceControl::resumeService(paused);
            SecretServiceControl::unlockLoginKeyring();
        });

        bool saved = false;
        // Started as a task and not awaited, so that a call that hangs becomes a failed time limit
        // and not a hung test. The limit of 10 s is well below the 25 s of the keyring, so passing
        // means that the store's own time-out ended the wait. The lambda takes its data as
        // parameters because a coroutine keeps its parameters alive, but not the captures of a
        // temporary lambda.
        QCoro::Task<> signIn = [](TokenStorage *storage, QString token, bool &saved) -> QCoro::Task<> {
            co_await storage->saveToken(token);
            saved = true;
        }(storage(), token, saved);
        // The keyring itself gives up on a silent prompter after 25 s, a hung daemon never does.
        QTRY_VERIFY_WITH_TIMEOUT(saved, 10000);
        QCOMPARE(prefs()->getString("ciravo_jwt_fallback"), token);
        // Asked of the class and not of an object: the state is shared, so a SecureStore created
        // later also knows that the service is silent.
        QVERIFY(!SecureStore::isAnswering());

        // Nothing waits again meanwhile.
        bool read = false;
        QCoro::Task<> again = [](TokenStorage *storage, bool &read, QString expected) -> QCoro::Task<> {
            // Becomes true only when the read has finished and gave the expected token, so a wrong
            // token also shows up as a time-out below. The limit there is one second against ten
            // for the save, which leaves no room for another long wait.
            read = co_await storage->getToken() == expected;
        }(storage(), read, token);
        QTRY_VERIFY_WITH_TIMEOUT(read, 1000);

        // The steps of the guard are repeated below by hand, because here their results matter.
        answerAgain.dismiss();
        if (prompter)
            prompter->kill();
        // In the locked row nothing was paused, so the result of resumeService() does not count
        // there; the call itself is made in both rows.
        QVERIFY(SecretServiceControl::resumeService(paused) || locked);
        // The next save must wait for this. While the store still counts as silent, a token would
        // go to the fallback again and the check of the secure value would fail.
        QTRY_VERIFY_WITH_TIMEOUT(SecureStore::isAnswering(), 30000);
        QVERIFY(SecretServiceControl::unlockLoginKeyring());
        // A token different from the first one, so finding it in the secure store proves a new
        // write and not a late arrival of the earlier one.
        await(storage()->saveToken(later));
        QCOMPARE(secureValue("ciravo_jwt_token"), later);
        QVERIFY(!prefs()->contains("ciravo_jwt_fallback"));
        QCOMPARE(await(storage()->getToken()), later);
#endif
    }

    // Two profiles (two service names) keep entries of the same name apart, on every system.
    void entriesOfTwoProfilesStayApart()
    {
        // Both names are derived from the service of this container and differ only in their
        // endings, while the entry name is the same. Anything that ignored the service would make
        // the second write replace the first value.
        const SecureStore one(secure().service() + QStringLiteral("-one")), two(secure().service() + QStringLiteral("-two"));
        const QString a = secret("one"), b = secret("two");
        QCOMPARE(await(one.write(QStringLiteral("ciravo_jwt_token"), a)), QString());
        QCOMPARE(await(two.write(QStringLiteral("ciravo_jwt_token"), b)), QString());
        QCOMPARE(await(one.read(QStringLiteral("ciravo_jwt_token"))).value, a);
        QCOMPARE(await(two.read(QStringLiteral("ciravo_jwt_token"))).value, b);
        // Removal must respect the service as well: the entry of the second profile is read again
        // after the first one is gone.
        QCOMPARE(await(one.remove(QStringLiteral("ciravo_jwt_token"))), QString());
        QCOMPARE(await(two.read(QStringLiteral("ciravo_jwt_token"))).value, b);
        // These entries lie under service names made up by the test, so the test removes them
        // itself.
        QCOMPARE(await(two.remove(QStringLiteral("ciravo_jwt_token"))), QString());
    }

    void hostCredentialsAreVerifiedInTheSecureStore()
    {
        const QString fsharePw = secret("fs"), pikpakPw = secret("pp"), webdavPw = secret("wd");
        // Plain copies from an earlier fallback are dropped once the secure store holds the values.
        prefs()->setString("fshare_vip_password", "stale");
        await(storage()->saveFshareCredentials("f@x.vn", fsharePw));
        await(storage()->savePikPakCredentials("p@x.com", pikpakPw));
        await(storage()->saveWebDavCredentials("http://nas.local:5005/dav", "me", webdavPw));

        // The flag is what a later read goes by: true sends it to the secure store, false or
        // missing to the preferences.
        for (const char *flag : {"fshare_keychain_ok", "pikpak_keychain_ok", "webdav_keychain_ok"})
            QCOMPARE(prefs()->getBool(flag), std::optional<bool>(true));
        for (const char *key : {"fshare_vip_email", "fshare_vip_password", "pikpak_vip_email", "pikpak_vip_password",
                                "webdav_server_url", "webdav_username", "webdav_password"})
            QVERIFY2(!prefs()->contains(key), key);
        QCOMPARE(secureValue("fshare_vip_password"), fsharePw);

        // After the restart the three accounts can only come from the secure store, since the loop
        // above found no plain copy of them.
        m_container->restart();
        QCOMPARE(await(storage()->getFshareCredentials()), (EmailCredentials{"f@x.vn", fsharePw}));
        QCOMPARE(await(storage()->getPikPakCredentials()), (EmailCredentials{"p@x.com", pikpakPw}));
        QCOMPARE(await(storage()->getWebDavCredentials()),
                 (WebDavCredentials{webdavPw, "http://nas.local:5005/dav", "me"}));
    }

    void flaggedButIncompleteSecureValuesFallBackToPreferences()
    {
        const QString pw = secret("pw");
        QCOMPARE(await(secure().write("fshare_vip_email", "f@x.vn")), QString());
        QCOMPARE(await(secure().write("fshare_vip_password", QString())), QString());
        prefs()->setBool("fshare_keychain_ok", true);
        prefs()->setString("fshare_vip_email", "plain@x.vn");
        prefs()->setString("fshare_vip_password", pw);
        QCOMPARE(await(storage()->getFshareCredentials()), (EmailCredentials{"plain@x.vn", pw}));

        // Now neither store has a complete pair. The remaining address alone is not worth
        // returning, so the answer is none.
        prefs()->remove("fshare_vip_password");
        QCOMPARE(await(storage()->getFshareCredentials()), std::nullopt);
    }

    // The secure store holds a complete pair all the way through, yet it must not be used: first
    // the flag is missing, then it is false, and both mean that the preferences decide.
    void unflaggedCredentialsAreReadFromPreferencesOnly()
    {
        QCOMPARE(await(secure().write("pikpak_vip_email", "secure@x.com")), QString());
        QCOMPARE(await(secure().write("pikpak_vip_password", secret("spw"))), QString());
        QCOMPARE(await(storage()->getPikPakCredentials()), std::nullopt); // no flag, no plain copy
        const QString pw = secret("ppw");
        prefs()->setBool("pikpak_keychain_ok", false);
        prefs()->setString("pikpak_vip_email", "plain@x.com");
        prefs()->setString("pikpak_vip_password", pw);
        QCOMPARE(await(storage()->getPikPakCredentials()), (EmailCredentials{"plain@x.com", pw}));
    }

    void deletingHostCredentials()
    {
        // All kinds of entry are filled first, so each deletion below can be checked for what it
        // removes and for what it must leave.
        await(storage()->saveFshareCredentials("f@x.vn", secret("fpw")));
        await(storage()->saveFshareSession(secret("ftok"), "sid-1"));
        await(storage()->savePikPakCredentials("p@x.com", secret("ppw")));
        await(storage()->savePikPakSession(secret("ptok")));
        await(storage()->saveWebDavCredentials("http://nas:5005", "me", secret("wpw")));
        await(storage()->saveSuggestedWebDavCredentials("http://other", "you", secret("swpw")));

        await(storage()->deleteWebDavCredentials());
        QCOMPARE(await(storage()->getWebDavCredentials()), std::nullopt);
        QVERIFY(!prefs()->contains("webdav_keychain_ok"));
        QCOMPARE(secureValue("webdav_password"), std::nullopt);
        // Everything else stays.
        QVERIFY(await(storage()->getFshareCredentials()));
        QVERIFY(await(storage()->getFshareSession()));
        QVERIFY(await(storage()->getPikPakCredentials()));
        QVERIFY(await(storage()->getPikPakSession()));
        // Suggested credentials are kept apart from the account of the same host, so deleting the
        // account does not touch them.
        QVERIFY(await(storage()->getSuggestedWebDavCredentials()));

        await(storage()->deleteFshareCredentials());
        QCOMPARE(await(storage()->getFshareCredentials()), std::nullopt);
        QCOMPARE(await(storage()->getFshareSession()), std::nullopt); // the session goes with the account
        QVERIFY(!prefs()->contains("fshare_keychain_ok"));

        // As with the other host, deleting the account takes its session along and removes the
        // flag, not just the address and password.
        await(storage()->deletePikPakCredentials());
        QCOMPARE(await(storage()->getPikPakSession()), std::nullopt);
        QVERIFY(!prefs()->contains("pikpak_keychain_ok"));
    }

    void hostSessions()
    {
        const QString token = secret("ftok");
        await(storage()->saveFshareSession(token, "sid-7"));
        // The struct has the session id first, while saving takes the token first.
        QCOMPARE(await(storage()->getFshareSession()), (FshareSession{"sid-7", token}));
        // The token is still given, but the empty id makes the session incomplete; the pair saved
        // before must not show through either.
        await(storage()->saveFshareSession(token, QString()));
        QCOMPARE(await(storage()->getFshareSession()), std::nullopt); // both values are needed

        // An empty access token reads back as none, so saving one amounts to having no session.
        await(storage()->savePikPakSession(QString()));
        QCOMPARE(await(storage()->getPikPakSession()), std::nullopt);
        const QString access = secret("ptok");
        await(storage()->savePikPakSession(access));
        QCOMPARE(await(storage()->getPikPakSession()), access);
        QCOMPARE(secureValue("pikpak_access_token"), access);
        QVERIFY(!prefs()->contains("pikpak_access_token"));
    }

    // The rule differs from the accounts and sessions: an empty password or user name is a value
    // here and comes back as such. Only a suggestion that was not saved answers none, as the
    // second check shows.
    void suggestedCredentialsCountEmptyValuesAsPresent()
    {
        await(storage()->saveSuggestedFshareCredentials("s@x.vn", QString()));
        QCOMPARE(await(storage()->getSuggestedFshareCredentials()), (EmailCredentials{"s@x.vn", QString()}));
        QCOMPARE(await(storage()->getSuggestedPikPakCredentials()), std::nullopt);
        const QString pw = secret("spw");
        await(storage()->saveSuggestedPikPakCredentials("p@x.com", pw));
        QCOMPARE(await(storage()->getSuggestedPikPakCredentials()), (EmailCredentials{"p@x.com", pw}));
        await(storage()->saveSuggestedWebDavCredentials("http://nas", "", pw));
        QCOMPARE(await(storage()->getSuggestedWebDavCredentials()), (WebDavCredentials{pw, "http://nas", ""}));

        await(storage()->deleteSuggestedFshareCredentials());
        await(storage()->deleteSuggestedWebDavCredentials());
        QCOMPARE(await(storage()->getSuggestedFshareCredentials()), std::nullopt);
        QCOMPARE(await(storage()->getSuggestedWebDavCredentials()), std::nullopt);
        // The suggestion of the third host was not deleted and has to be there still: each host is
        // removed on its own.
        QVERIFY(await(storage()->getSuggestedPikPakCredentials()));
    }

    // Two data dirs keep their secrets apart in the same secure store.
    void dataDirsDoNotShareSecrets()
    {
        // Both containers exist at the same time, so the second one reads while the token of the
        // first is in the secure store.
        TestContainer other;
        // The service name is what separates the two; were it equal, the read below would find the
        // token of the first container.
        QVERIFY(other->paths().secureStoreService() != (*m_container)->paths().secureStoreService());
        const QString token = TestTokens::validJwt(secret("mine"));
        m_secrets.append(token);
        await(storage()->saveToken(token));
        QCOMPARE(await(other->tokenStorage()->getToken()), std::nullopt);
    }

    // The container keeps a credential read until it is invalidated.
    void credentialEntriesAreComputedOnceUntilInvalidated()
    {
        TestedServices *c = m_container->get();
        // This first read matters: the answer "none" is remembered like any other, which is why
        // the save after it goes unnoticed until invalidate() is called.
        QCOMPARE(await(c->fshareCredentials()->get()), std::nullopt);
        const QString pw = secret("pw");
        await(storage()->saveFshareCredentials("f@x.vn", pw));
        QCOMPARE(await(c->fshareCredentials()->get()), std::nullopt); // still the first answer
        c->fshareCredentials()->invalidate();
        QCOMPARE(await(c->fshareCredentials()->get()), (EmailCredentials{"f@x.vn", pw}));

        await(storage()->saveSuggestedFshareCredentials("s@x.vn", pw));
        await(storage()->saveSuggestedPikPakCredentials("t@x.com", pw));
        // The suggestions were saved before their entries were first read, so no invalidation is
        // needed here.
        QCOMPARE(await(c->fshareSuggestedCredentials()->get()), (EmailCredentials{"s@x.vn", pw}));
        QCOMPARE(await(c->pikpakSuggestedCredentials()->get()), (EmailCredentials{"t@x.com", pw}));
        // The accounts stay empty although a suggestion exists for one of them: a suggestion never
        // stands in for an account.
        QCOMPARE(await(c->pikpakCredentials()->get()), std::nullopt);
        QCOMPARE(await(c->webdavCredentials()->get()), std::nullopt);
    }
};

// Creates a QCoreApplication and no GUI, so the tests need no display of their own; its event loop
// is what the QTRY checks above run while they wait.
QTEST_GUILESS_MAIN(TokenStorageTest)
#include "TokenStorageTest.moc"
