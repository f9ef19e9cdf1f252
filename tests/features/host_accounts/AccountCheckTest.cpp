// The check in front of host files: which paths need an account, the prompt and the account
// dialog it leads to, and the push after a connect. Accounts live in a real Secret Service; the
// dialog's answer stands for the user's.

#include "core/storage/TokenStorage.h"
#include "core/utils/AsyncValue.h"
#include "features/host_accounts/AccountCheck.h"
#include "features/host_accounts/HostAccountTexts.h"
#include "features/host_accounts/HostAccounts.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>
#include <optional>

using TestAwait::await;

// Drives AccountCheck through its stages: a path that needs an account and has none leads from
// Idle to Prompt, a yes leads on to Dialog, and a refusal or the dialog's answer returns to Idle
// and completes the check with true or false. The tests play the user by calling answerPrompt()
// and answerDialog().
class AccountCheckTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContainer> m_container;
    std::unique_ptr<AccountCheck> m_check;
    int m_pushes = 0;

    TokenStorage *storage() { return (*m_container)->tokenStorage(); }

    // Starts a check; its answer lands in `answer`.
    static QCoro::Task<> start(AccountCheck *check, QString path, std::optional<bool> &answer)
    {
        // The path is taken by value because the coroutine can outlive the caller's temporary
        // string. The answer is written through a reference, so the caller's optional has to live
        // until the check has ended; it stays empty while the check is waiting.
        answer = co_await check->checkCredentialsAndProceed(path);
    }

private Q_SLOTS:
    void init()
    {
        m_container = std::make_unique<TestContainer>();
        HostAccounts *accounts = (*m_container)->hostAccounts();
        QMap<SourceHost, HostAccount *> byHost{{SourceHost::fshare, accounts->account(SourceHost::fshare)},
                                               {SourceHost::webdav, accounts->account(SourceHost::webdav)}};
        // The PikPak account may be null, and then the host gets no entry rather than a null
        // pointer.
        if (HostAccount *pikpak = accounts->account(SourceHost::pikpak))
            byHost.insert(SourceHost::pikpak, pikpak);
        // One test object serves all test functions, so the counter would otherwise carry pushes
        // over from an earlier test.
        m_pushes = 0;
        m_check = std::make_unique<AccountCheck>(byHost, [this] { ++m_pushes; });
    }
    void cleanup()
    {
        // The check was given account pointers taken from the container, so it is destroyed first.
        m_check.reset();
        m_container.reset();
    }

    // Files that need no account go on at once, without asking anyone.
    void pathsWithoutAccount_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("local") << "/home/user/Videos/Film.2020.mkv";
        QTest::newRow("index server") << "/Series/The.Quiet.Harbor.S01/E01.mkv";
        QTest::newRow("address") << "https://cdn.example.test/film.mp4";
        QTest::newRow("webdav") << "webdav:/Movies/Film.mkv";
        // Folder paths pass although their host is fshare or pikpak; what needs an account is a
        // path starting with the host name and :file:.
        QTest::newRow("fshare folder") << "fshare:folder:SALTMARSH22";
        QTest::newRow("pikpak folder") << "pikpak:folder:abc";
        QTest::newRow("prefix inside") << "/data/fshare:file:ABC.mkv";
    }
    void pathsWithoutAccount()
    {
        QFETCH(QString, path);
        QSignalSpy stage(m_check.get(), &AccountCheck::stageChanged);
        QCOMPARE(await(m_check->checkCredentialsAndProceed(path)), true);
        // No stage change at all means that neither the prompt nor the dialog was shown, even
        // briefly.
        QCOMPARE(stage.count(), 0);
    }

    void accountHostOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("host");
        QTest::newRow("fshare file") << "fshare:file:ABC123" << "fshare";
        QTest::newRow("pikpak file") << "pikpak:file:VNx9" << "pikpak";
        QTest::newRow("webdav") << "webdav:/a.mkv" << "";
        // The prefix is compared with its case, so this is no host path. An empty host column
        // stands for no result.
        QTest::newRow("upper case") << "FSHARE:file:ABC" << "";
        QTest::newRow("empty") << "" << "";
    }
    void accountHostOfPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, host);
        const auto found = AccountCheck::accountHostOf(path);
        QCOMPARE(found ? enumValueName(*found) : QString(), host);
    }

    void storedAccountGoesOn()
    {
        // The account is written straight to the storage, so the credentials value is invalidated
        // afterwards to make the check read it afresh.
        await(storage()->saveFshareCredentials(QStringLiteral("vip@ciravo.test"), QStringLiteral("pw-1")));
        (*m_container)->fshareCredentials()->invalidate();
        QSignalSpy stage(m_check.get(), &AccountCheck::stageChanged);
        QCOMPARE(await(m_check->checkCredentialsAndProceed(QStringLiteral("fshare:file:ABC"))), true);
        QCOMPARE(stage.count(), 0);
    }

    void closingThePromptCancels()
    {
        std::optional<bool> answer;
        start(m_check.get(), QStringLiteral("fshare:file:ABC"), answer);
        // The check looks for a stored account first and may reach the prompt some time later,
        // hence the retrying comparison.
        QTRY_COMPARE(m_check->stage(), AccountCheck::Stage::Prompt);
        const HostAccountTexts &texts = HostAccountTexts::of(SourceHost::fshare);
        QCOMPARE(m_check->promptTitle(), texts.promptTitle);
        QCOMPARE(m_check->promptTitle(), QStringLiteral("Tài khoản Fshare"));
        QCOMPARE(m_check->promptText(), texts.promptText);
        QCOMPARE(m_check->hostName(), QStringLiteral("fshare"));

        m_check->answerPrompt(false);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, false);
        QCOMPARE(m_check->stage(), AccountCheck::Stage::Idle);
        QCOMPARE(m_pushes, 0);
    }

    void dialogClosedWithoutConnectCancels()
    {
        std::optional<bool> answer;
        start(m_check.get(), QStringLiteral("fshare:file:ABC"), answer);
        QTRY_COMPARE(m_check->stage(), AccountCheck::Stage::Prompt);
        m_check->answerDialog(true); // not asked yet: ignored
        QCOMPARE(m_check->stage(), AccountCheck::Stage::Prompt);
        m_check->answerPrompt(true);
        QTRY_COMPARE(m_check->stage(), AccountCheck::Stage::Dialog);
        // Agreeing to the prompt has not settled anything yet: closing the dialog still turns the
        // answer into false.
        m_check->answerDialog(false);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, false);
        QCOMPARE(m_pushes, 0);
    }

    void connectingPushesAndGoesOn()
    {
        std::optional<bool> answer;
        start(m_check.get(), QStringLiteral("fshare:file:VN123"), answer);
        QTRY_COMPARE(m_check->stage(), AccountCheck::Stage::Prompt);
        m_check->answerPrompt(true);
        QTRY_COMPARE(m_check->stage(), AccountCheck::Stage::Dialog);
        QCOMPARE(m_check->hostName(), QStringLiteral("fshare"));
        // No account is stored in this test, so the true answer and the single push rest on the
        // dialog's answer alone.
        m_check->answerDialog(true);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, true);
        QCOMPARE(m_pushes, 1);
        QCOMPARE(m_check->stage(), AccountCheck::Stage::Idle);
    }

    // A second check while the first one asks waits for it, then finds the account it connected.
    void overlappingChecksAskOnce()
    {
        std::optional<bool> first;
        std::optional<bool> second;
        start(m_check.get(), QStringLiteral("fshare:file:ONE"), first);
        QTRY_COMPARE(m_check->stage(), AccountCheck::Stage::Prompt);
        start(m_check.get(), QStringLiteral("fshare:file:TWO"), second);
        // Created once the first prompt is up, the spy counts later changes: Prompt to Dialog,
        // then Dialog to Idle. A prompt for the second check would raise the count above 2.
        QSignalSpy stage(m_check.get(), &AccountCheck::stageChanged);

        m_check->answerPrompt(true);
        QTRY_COMPARE(m_check->stage(), AccountCheck::Stage::Dialog);
        // The dialog connects the account, as the user's tap on the suggestion would.
        await(storage()->saveFshareCredentials(QStringLiteral("vip@ciravo.test"), QStringLiteral("pw-2")));
        (*m_container)->fshareCredentials()->invalidate();
        // Answered after the account is stored and the credentials are invalidated, so that the
        // second check finds the account when it goes on. It then returns true without a push of
        // its own.
        m_check->answerDialog(true);

        QTRY_VERIFY(first.has_value() && second.has_value());
        QCOMPARE(*first, true);
        QCOMPARE(*second, true);
        QCOMPARE(stage.count(), 2); // the dialog, then idle: no second prompt
        QCOMPARE(m_pushes, 1);
    }

    // The QML form answers through a callback.
    void callbackForm()
    {
        QJSEngine engine;
        QJSValue answers = engine.newArray();
        // The engine's global and the C++ handle refer to the same array, so values pushed by the
        // callback can be read here.
        engine.globalObject().setProperty(QStringLiteral("answers"), answers);
        const QJSValue callback = engine.evaluate(QStringLiteral("(function(ok) { answers.push(ok) })"));
        m_check->checkCredentialsAndProceed(QStringLiteral("https://x.test/a.mp4"), callback);
        // This check stops at the prompt, which keeps the array at length 1 until the prompt is
        // answered.
        m_check->checkCredentialsAndProceed(QStringLiteral("fshare:file:ABC"), callback);
        QTRY_COMPARE(answers.property(QStringLiteral("length")).toInt(), 1);
        QCOMPARE(answers.property(0).toBool(), true);
        QTRY_COMPARE(m_check->stage(), AccountCheck::Stage::Prompt);
        m_check->answerPrompt(false);
        QTRY_COMPARE(answers.property(QStringLiteral("length")).toInt(), 2);
        QCOMPARE(answers.property(1).toBool(), false);
    }
};

QTEST_GUILESS_MAIN(AccountCheckTest)
#include "AccountCheckTest.moc"
