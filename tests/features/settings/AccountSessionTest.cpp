// The profile page's account card: its two values from the session token's payload, and the
// session read again after a sign-in and a sign-out.

#include "core/storage/TokenStorage.h"
#include "features/settings/AccountSession.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"
#include "support/TestTokens.h"

#include <QJsonArray>
#include <QTest>

using TestAwait::await;

// The static readers are tested on token text alone, while the reload test uses a real token
// store, whose answers arrive asynchronously through the event loop.
class AccountSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A token that cannot be read must give the same two placeholder texts as a token without the
    // claims, so malformed input shares its expected values with missing input.
    void payloadValues_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("email");
        const QString noName = QStringLiteral("Chưa đặt tên hiển thị");
        const QString noEmail = QStringLiteral("Người dùng Ciravo");
        QTest::newRow("both claims") << TestTokens::jwt({{"name", "Lan Anh"}, {"email", "lan@ciravo.test"}})
                                     << "Lan Anh" << "lan@ciravo.test";
        // The user id looks like an e-mail address, yet the e-mail must still fall back: only the
        // email claim counts.
        QTest::newRow("a back-end token with only a user id") << TestTokens::jwt({{"user_id", "u@ciravo.test"}})
                                                              << noName << noEmail;
        QTest::newRow("empty claims") << TestTokens::jwt({{"name", ""}, {"email", ""}}) << noName << noEmail;
        // A number and an array are present but not text, so both count as missing instead of
        // being converted; 42 must not become a name.
        QTest::newRow("claims that are not text") << TestTokens::jwt({{"name", 42}, {"email", QJsonArray{"a"}}})
                                                  << noName << noEmail;
        QTest::newRow("name only") << TestTokens::jwt({{"name", "Minh"}}) << "Minh" << noEmail;
        QTest::newRow("not a token") << "not-a-token" << noName << noEmail;
        QTest::newRow("two parts") << "abc.def" << noName << noEmail;
        // Unlike the row above, this has three parts, so counting the dots is not enough to reject
        // it.
        QTest::newRow("payload not JSON") << "a.bm90IGpzb24.c" << noName << noEmail;
    }

    void payloadValues()
    {
        QFETCH(QString, token);
        QFETCH(QString, displayName);
        QFETCH(QString, email);
        QCOMPARE(AccountSession::displayNameOf(token), displayName);
        QCOMPARE(AccountSession::emailOf(token), email);
    }

    void readsTheStoredSessionAgainOnReload()
    {
        TestContainer container;
        AccountSession session(container->tokenStorage());
        QVERIFY(session.loading());
        // Construction already starts a read, and signedIn() says nothing about the store until
        // that read ends.
        QTRY_VERIFY(!session.loading());
        QVERIFY(!session.signedIn());
        QVERIFY(!session.failed());

        // The expiry lies an hour ahead, so the token stays valid for the whole test.
        const QString token = TestTokens::jwt({{"name", "Lan Anh"}, {"email", "lan@ciravo.test"},
                                               {"exp", QDateTime::currentSecsSinceEpoch() + 3600}});
        await(container->tokenStorage()->saveToken(token));
        QVERIFY(!session.signedIn()); // read once, until reloaded
        session.reload();
        QTRY_VERIFY(!session.loading());
        QVERIFY(session.signedIn());
        QCOMPARE(session.displayName(), QStringLiteral("Lan Anh"));
        QCOMPARE(session.email(), QStringLiteral("lan@ciravo.test"));

        await(container->tokenStorage()->deleteToken());
        session.reload();
        QTRY_VERIFY(!session.loading());
        QVERIFY(!session.signedIn());
        // Signed out, the name is empty, not the placeholder that displayNameOf() gives for a
        // token without a name.
        QCOMPARE(session.displayName(), QString());
    }
};

QTEST_GUILESS_MAIN(AccountSessionTest)
#include "AccountSessionTest.moc"
