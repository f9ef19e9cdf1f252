// The Fshare VIP session behind Fshare play addresses, against the development back end's Fshare
// stand-in, with the account and the session in a real Secret Service.

#include "core/net/ApiClient.h"
#include "core/net/ApiExceptions.h"
#include "core/services/FshareVipSession.h"
#include "core/services/ResolverService.h"
#include "core/storage/TokenStorage.h"
#include "support/DevServer.h"
#include "support/SessionTestSupport.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"
#include "support/TestTokens.h"

#include <QJsonArray>
#include <QTest>

using TestAwait::await;
using TestAwait::failureOf;

namespace {
const QString kEmail = QStringLiteral("vip@ciravo.test");
const QString kPassword = QStringLiteral("fshare-pass-123");
}

// Each test gets a fresh profile and talks to one server process that lives for the whole class.
// What the session did is judged by the requests the server recorded, by the copy in memory, by
// the copy in the store and by the log.
class FshareVipSessionTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    BackendTestProfile m_profile;
    QString m_film;      // "fshare:file:<code>" of a demo film
    QString m_protected; // of the film that needs a password

    // Fetched from the container on each call and never kept, because a restart of the container
    // in the middle of a test would leave a saved pointer dangling.
    ResolverService *resolver() { return (*m_profile.container)->resolverService(); }
    FshareVipSession *session() { return resolver()->fshareSession(); }
    TokenStorage *storage() { return (*m_profile.container)->tokenStorage(); }
    // Counts what the server has recorded so far. A test that cares only about its last step calls
    // clearRequests() just before it.
    int logins() { return m_server.requests("/fshare-api/api/user/login").size(); }
    int linkRequests() { return m_server.requests("/fshare-api/api/session/download").size(); }

    void storeAccount(const QString &password = kPassword)
    {
        await(storage()->saveFshareCredentials(kEmail, password));
    }
    // The stored session, kept out of the log.
    std::optional<FshareSession> stored()
    {
        const std::optional<FshareSession> s = await(storage()->getFshareSession());
        if (s) {
            m_profile.secrets.keep(s->token);
            m_profile.secrets.keep(s->sessionId);
        }
        return s;
    }
    // Takes the resolver's public way, getPlayUrl(), with nothing but the path filled in. The
    // tests that expect a failure call session()->resolve() directly instead.
    QString resolve(const QString &path)
    {
        MediaFile file;
        file.path = path;
        const QString link = await(resolver()->getPlayUrl(file));
        m_profile.secrets.keep(QUrl(link).path()); // a signed ticket
        return link;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        // The link codes are looked up by file name in the demo folder, so only the folder's code
        // and the two names are fixed here.
        const QJsonArray items =
            m_server.call("GET", "/fshare-web/api/v3/files/folder?linkcode=SALTMARSH22").json().value("items").toArray();
        for (const QJsonValue &v : items) {
            const QString name = v.toObject().value("name").toString();
            const QString path = "fshare:file:" + v.toObject().value("linkcode").toString();
            if (name == QLatin1String("Saltmarsh.2022.1080p.BluRay.mkv"))
                m_film = path;
            else if (name == QLatin1String("Saltmarsh.2022.Protected.1080p.mkv"))
                m_protected = path;
        }
        // A failure here stops Qt Test from running the test functions, which could do nothing
        // useful with empty paths.
        QVERIFY(!m_film.isEmpty() && !m_protected.isEmpty());
    }

    void init()
    {
        m_profile.begin(m_server);
        // The server outlives each test, so sessions it gave to an earlier one are made invalid
        // here.
        m_server.expireTokens("fshare");
        m_profile.secrets.keep(kPassword);
    }

    void cleanup()
    {
        m_profile.end();
    }

    void thePageAddressOfAFile()
    {
        const AppSettings &s = (*m_profile.container)->settings();
        // The "fshare:file:" prefix is dropped and the bare code goes into the address: ABC gives
        // "/file/ABC?share=" followed by the referral number.
        QCOMPARE(session()->pageUrlOf("fshare:file:ABC"), s.fshareWebBaseUrl + "/file/ABC?share=" + s.fshareReferralNumber);
    }

    void withoutAnAccountNothingIsAsked()
    {
        const auto failure = failureOf<ApiException>(session()->resolve(m_film));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Chưa cấu hình tài khoản Fshare VIP. Hãy vào Cài đặt để thiết lập."));
        QCOMPARE(logins(), 0);
    }

    // First request signs in and stores the session; the next ones use it.
    void signsInOnceThenUsesTheSession()
    {
        storeAccount();
        const QString link = resolve(m_film);
        QVERIFY2(link.startsWith(m_server.baseUrl()), qPrintable(link));
        QCOMPARE(logins(), 1);
        const std::optional<FshareSession> kept = stored();
        QVERIFY(kept);
        // The copy in memory and the one in the store must be the same session, or a restart would
        // bring back a different one.
        QCOMPARE(session()->current(), kept);

        resolve(m_film);
        QCOMPARE(logins(), 1);
        // The session is reused but the link is not: each of the two calls asks the host for a
        // link of its own, while the sign-in count stays at one.
        QCOMPARE(linkRequests(), 2);
        QVERIFY(m_profile.log->contains("[Resolver] Using cached Fshare session."));
        QVERIFY(m_profile.log->contains("[Resolver] Fshare login successful. Token length="));
        // The log gives the length of the password, 15 characters for "fshare-pass-123", and not
        // the password itself.
        QVERIFY(m_profile.log->contains("[Resolver] Fshare credentials loaded: email=vip@ciravo.test, pwd_len=15"));
    }

    void aStoredSessionIsRestoredWithoutSigningIn()
    {
        storeAccount();
        resolve(m_film);
        // Called only for its side effect: the token and session id are registered as secrets
        // before the restarted program handles them again.
        stored();
        // The restart loses the session in memory and keeps the store, so the next request has to
        // begin with the stored copy.
        m_profile.container->restart();
        m_server.clearRequests();

        resolve(m_film);
        QCOMPARE(logins(), 0);
        QCOMPARE(linkRequests(), 1);
        QVERIFY(m_profile.log->contains("[Resolver] Restored Fshare session from storage."));

        // Forgetting it in memory restores it again, still without a sign-in.
        resolver()->clearVipSessions();
        // clearVipSessions() empties the memory only. The stored copy stays, which is why the
        // request below needs no sign-in.
        QVERIFY(!session()->current());
        resolve(m_film);
        QCOMPARE(logins(), 0);
        QVERIFY(session()->current());
    }

    // One failing link request, one sign-in, one successful link request; the new session stored.
    void aStaleSessionCostsOneSignIn()
    {
        storeAccount();
        resolve(m_film);
        const std::optional<FshareSession> old = stored();
        // Only the server forgets the session. The program still holds it in memory and in the
        // store, and learns of the change when its link request is refused.
        m_server.expireTokens("fshare");
        m_server.clearRequests();

        resolve(m_film);
        QCOMPARE(linkRequests(), 2);
        QCOMPARE(logins(), 1);
        const std::optional<FshareSession> renewed = stored();
        // Comparing with the old session shows that the store was overwritten and does not merely
        // still hold something.
        QVERIFY(renewed && renewed != old);
        QCOMPARE(session()->current(), renewed);
        QVERIFY(m_profile.log->contains("[Resolver] Cached Fshare session failed ("));
    }

    void aRefusedAccountLeavesNoSession()
    {
        storeAccount("not-the-password");
        // A session is put in the store beforehand, so that its absence at the end shows that it
        // was removed and not just that none was ever saved.
        await(storage()->saveFshareSession(m_profile.secrets.keep("stale-token-1"), m_profile.secrets.keep("stale-session-1")));
        const auto failure = failureOf<ApiException>(session()->resolve(m_film));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Sai tài khoản hoặc mật khẩu Fshare"));
        QVERIFY(!session()->current());
        QVERIFY(!stored());
        QVERIFY(m_profile.log->contains("[Resolver] Fshare resolve error: "));
    }

    // The cached session fails too (the host wants the file's password): one sign-in, then the
    // host's answer, and the session is gone in memory and in the store.
    void aProtectedFileFailsAfterOneSignIn()
    {
        storeAccount();
        resolve(m_film);
        // The sign-in and link request that set up the cached session are dropped, so the counts
        // below belong to the protected file alone.
        m_server.clearRequests();
        const auto failure = failureOf<ApiException>(session()->resolve(m_protected));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("fshare_password_required"));
        QCOMPARE(logins(), 1);
        QCOMPARE(linkRequests(), 2);
        QVERIFY(!session()->current());
        QVERIFY(!stored());
    }

    void anAdoptedSessionIsUsedAndStored()
    {
        // Signs in through the API client, past the session object, to get a valid session that
        // the session object knows nothing about until adopt().
        const FshareSession signedIn = await((*m_profile.container)->apiClient()->loginFshare(kEmail, kPassword));
        m_profile.secrets.keep(signedIn.token);
        m_profile.secrets.keep(signedIn.sessionId);
        await(session()->adopt(signedIn));
        // adopt() must have written the store by the time its result arrives, without waiting for
        // the first link request.
        QCOMPARE(stored(), std::optional<FshareSession>(signedIn));
        // Drops the sign-in made above, so that the zero below speaks only for resolve().
        m_server.clearRequests();
        resolve(m_film); // no account stored: only the adopted session can serve
        QCOMPARE(logins(), 0);
    }
};

QTEST_GUILESS_MAIN(FshareVipSessionTest)
#include "FshareVipSessionTest.moc"
