// The back-end client against the development back end, with its tokens in a real Secret Service.

#include "core/models/TmdbResult.h"
#include "core/net/ApiClient.h"
#include "core/net/ApiExceptions.h"
#include "core/storage/PreferencesStore.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/JwtHelper.h"
#include "support/DevServer.h"
#include "support/SessionTestSupport.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestSupport.h"
#include "support/TestAwait.h"
#include "support/TestTokens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using TestAwait::await;
using TestAwait::failureOf;

// These tests are about how the client looks after the session: which requests carry the token,
// what a 401 sets off, and what is left in storage afterwards. A test typically plants a session,
// adds faults that decide how the server answers, makes one call, and then checks both the request
// log and the token storage. The log shows refreshes under /securetoken and retries as repeated
// entries for one path, so counting entries is how the retry rules are pinned down.
class ApiClientTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    BackendTestProfile m_profile;

    ApiClient *api() { return (*m_profile.container)->apiClient(); }
    // The same storage the client works with. Tests use it to plant a session beforehand and to
    // see what the client kept, replaced or cleared.
    TokenStorage *storage() { return (*m_profile.container)->tokenStorage(); }

    // Hands the value back, so a secret can be registered inside the expression that first uses
    // it, as storeForeignSession does.
    QString keep(const QString &secret) { return m_profile.secrets.keep(secret); }

    // Registers the tokens but does not store them: the client stays signed out until the test
    // saves them itself. That leaves room to change the server's view of a token first, as
    // refusedTokenIsRefreshedOnce does.
    DemoSession signIn()
    {
        const DemoSession s = DemoSession::signIn(m_server);
        keep(s.idToken);
        keep(s.refreshToken);
        return s;
    }

    // A session the back end refuses: a well-formed token, unexpired by its own claims, that the
    // back end never issued, and a refresh token the identity service does not know.
    void storeForeignSession()
    {
        await(storage()->saveToken(keep(TestTokens::validJwt("foreign"))));
        await(storage()->saveRefreshToken(keep(QStringLiteral("unknown-refresh-token-7f3a"))));
        // The origin is stored beside the two tokens so that a test can see whether the whole
        // session was cleared or kept, and not just its tokens.
        await(storage()->saveLoginOrigin("nimbra"));
    }

    QJsonArray requests(const QString &prefix) { return m_server.requests(prefix); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void init()
    {
        m_profile.begin(m_server);
        m_profile.secrets.keep(DemoSession::password);
    }

    void cleanup()
    {
        m_profile.end();
    }

    void verifyDeviceSendsTheBuildAndDevice()
    {
        const QJsonObject answer = await(api()->verifyDevice("device-abc"));
        QCOMPARE(answer.value("blocked"), QJsonValue(false));
        QCOMPARE(answer.value("update_required"), QJsonValue(false));
        const QJsonObject logged = requests("/backend/verify-device").at(0).toObject();
        // The whole query is compared, so an extra parameter would fail the test as well as a
        // missing one.
        QCOMPARE(logged.value("query").toObject(),
                 (QJsonObject{{"app", "ciravo"}, {"version", "100"}, {"device_id", "device-abc"}}));
        QVERIFY(!carriesAuthorization(logged)); // nobody is signed in
    }

    // No token: sent bare; a 401 then ends the (rest of the) session, with no retry.
    void unauthorisedWithoutTokenIsNotRetried()
    {
        // With no tokens stored, the login origin is the one trace of a session. Its disappearance
        // at the end shows that the 401 cleared what was left.
        await(storage()->saveLoginOrigin("firebase"));
        // The fault has no "times" limit, so a retry would also meet 401 and appear as a second
        // entry in the log.
        m_server.addFault({{"path", "/backend/verify-device"}, {"status", 401}});
        QVERIFY(failureOf<UnauthorizedException>(api()->verifyDevice("d1")));
        const QJsonArray sent = requests("/backend/verify-device");
        QCOMPARE(sent.size(), 1);
        QVERIFY(!carriesAuthorization(sent.at(0)));
        QCOMPARE(requests("/securetoken").size(), 0);
        QCOMPARE(await(storage()->getLoginOrigin()), std::nullopt);
    }

    // A refused token with a good refresh token: one refresh, one retry, the new pair stored.
    void refusedTokenIsRefreshedOnce()
    {
        const DemoSession s = signIn();
        // Since the claims still look valid, the client cannot know beforehand that the token is
        // useless. The refresh has to be set off by the server's 401 and not by a check of the
        // expiry time.
        m_server.expireToken(s.idToken); // the back end no longer accepts it; its claims still look valid
        await(storage()->saveToken(s.idToken));
        await(storage()->saveRefreshToken(s.refreshToken));

        // The caller sees one successful call; the refusal, the refresh and the second attempt all
        // happen inside it.
        const QString custom = keep(await(api()->getFirebaseToken()));
        QVERIFY(!custom.isEmpty());

        const QJsonArray sent = requests("/backend/auth/firebase-token");
        QCOMPARE(sent.size(), 2);
        QVERIFY(carriesAuthorization(sent.at(0)));
        QVERIFY(carriesAuthorization(sent.at(1)));
        QCOMPARE(requests("/securetoken/v1/token").size(), 1);
        const std::optional<QString> stored = await(storage()->getToken());
        // The stored token must differ from the refused one, and the uid check below shows that it
        // still belongs to the same user.
        QVERIFY(stored && *stored != s.idToken);
        keep(*stored);
        QCOMPARE(JwtHelper::uid(*stored), s.uid);
        const std::optional<QString> refresh = await(storage()->getRefreshToken());
        // Only the presence of a refresh token is required, so a service that hands back the same
        // one passes too.
        QVERIFY(refresh && !refresh->isEmpty());
        keep(*refresh);
    }

    void refusedRefreshEndsTheSessionExceptForTheIdentityToken_data()
    {
        QTest::addColumn<int>("refusal"); // 0: the identity service's own refusal of an unknown token
        QTest::addColumn<bool>("identityTokenRequest");
        // Three kinds of refusal and two requests make six rows. For 0 no fault is added, and the
        // identity service turns down the unknown refresh token by itself; the row name shows that
        // as 400.
        for (int status : {0, 401, 403}) {
            const QByteArray name = status ? QByteArray::number(status) : QByteArray("400");
            QTest::newRow((name + " verify-device").constData()) << status << false;
            QTest::newRow((name + " firebase-token").constData()) << status << true;
        }
    }
    // When the refresh is refused, an ordinary request clears the session and is sent once more
    // without a token. The request for the identity token also gets its anonymous retry but leaves
    // the session stored.
    void refusedRefreshEndsTheSessionExceptForTheIdentityToken()
    {
        QFETCH(int, refusal);
        QFETCH(bool, identityTokenRequest);
        storeForeignSession();
        if (refusal)
            m_server.addFault({{"path", "/securetoken/"}, {"status", refusal}});

        QString path;
        if (identityTokenRequest) {
            path = "/backend/auth/firebase-token";
            // Its anonymous retry is refused too: the back end needs a user.
            QVERIFY(failureOf<UnauthorizedException>(api()->getFirebaseToken()));
        } else {
            path = "/backend/verify-device";
            // The call still succeeds although the session has just ended, because this endpoint
            // also answers without a user.
            QCOMPARE(await(api()->verifyDevice("d2")).value("blocked"), QJsonValue(false));
        }
        const QJsonArray sent = requests(path);
        QCOMPARE(sent.size(), 2); // the first try and one anonymous retry
        QVERIFY(carriesAuthorization(sent.at(0)));
        QVERIFY(!carriesAuthorization(sent.at(1)));
        // A kept session is offered for refresh again when the anonymous retry meets 401 too: the
        // request was never marked as refreshed.
        QCOMPARE(requests("/securetoken/").size(), identityTokenRequest ? 2 : 1);

        const bool kept = await(storage()->getToken()).has_value();
        QCOMPARE(kept, identityTokenRequest);
        // Token, refresh token and login origin go or stay together. A session of which only a
        // part was cleared fails one of these three comparisons.
        QCOMPARE(await(storage()->getRefreshToken()).has_value(), identityTokenRequest);
        QCOMPARE(await(storage()->getLoginOrigin()).has_value(), identityTokenRequest);
    }

    void unreachableRefreshKeepsTheSession_data()
    {
        // Each row is a complete fault, so a lost connection and an error status can go through
        // the same test body. Neither of them says anything about whether the refresh token is
        // still good.
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("connection dropped") << QJsonObject{{"path", "/securetoken/"}, {"drop", true}};
        QTest::newRow("server error") << QJsonObject{{"path", "/securetoken/"}, {"status", 503}};
    }
    // The counterpart of a refused refresh: the request falls back to an anonymous retry in the
    // same way, but the stored session survives, since it may work again once the service can be
    // reached.
    void unreachableRefreshKeepsTheSession()
    {
        QFETCH(QJsonObject, fault);
        storeForeignSession();
        m_server.addFault(fault);
        QCOMPARE(await(api()->verifyDevice("d3")).value("blocked"), QJsonValue(false));
        const QJsonArray sent = requests("/backend/verify-device");
        QCOMPARE(sent.size(), 2);
        QVERIFY(!carriesAuthorization(sent.at(1)));
        QVERIFY(await(storage()->getToken()));
        QVERIFY(await(storage()->getRefreshToken()));
        QCOMPARE(await(storage()->getLoginOrigin()), QStringLiteral("nimbra"));
    }

    // Every answer 401: at most two re-sends (refreshed, then anonymous).
    void retryBoundWhenEveryAnswerIsUnauthorised()
    {
        // This session is a real one, unlike the one from storeForeignSession, so the refresh
        // succeeds and the request gets as far as a second attempt with a new token.
        const DemoSession s = signIn();
        await(storage()->saveToken(s.idToken));
        await(storage()->saveRefreshToken(s.refreshToken));
        m_server.addFault({{"path", "/backend/verify-device"}, {"status", 401}});
        QVERIFY(failureOf<UnauthorizedException>(api()->verifyDevice("d4")));
        const QJsonArray sent = requests("/backend/verify-device");
        // The three sends carry the stored token, the refreshed token and no token, in that order.
        QCOMPARE(sent.size(), 3);
        QVERIFY(carriesAuthorization(sent.at(0)));
        QVERIFY(carriesAuthorization(sent.at(1)));
        QVERIFY(!carriesAuthorization(sent.at(2)));
        // The 401 met with the refreshed token leads to the anonymous attempt and not to another
        // refresh. Without that rule, a server that refuses everything would keep the client
        // refreshing.
        QCOMPARE(requests("/securetoken/").size(), 1);
        // The refreshed pair was kept: the refresh itself succeeded.
        const auto stored = await(storage()->getToken());
        QVERIFY(stored && *stored != s.idToken);
        keep(*stored);
        if (const auto r = await(storage()->getRefreshToken()))
            keep(*r);
    }

    // Whatever the retries met, a request that began with a 401 ends as UnauthorizedException.
    void aRetryThatMeetsNotFoundStillEndsUnauthorised()
    {
        storeForeignSession();
        // The order of the two faults matters. This one answers the first attempt and is then used
        // up, so the retry meets the 404 added after it.
        m_server.addFault({{"path", "/backend/verify-device"}, {"status", 401}, {"times", 1}});
        m_server.addFault({{"path", "/backend/verify-device"}, {"status", 404}});
        QVERIFY(failureOf<UnauthorizedException>(api()->verifyDevice("d5")));
        // The refresh token is unknown to the identity service, so no refreshed attempt is made:
        // the first try gets 401 and the anonymous one 404. The caller is still told about the
        // 401.
        QCOMPARE(requests("/backend/verify-device").size(), 2);
    }

    // External services never see the session token, and their 401 is theirs to explain.
    void externalRequestsCarryNoTokenAndKeepTheir401()
    {
        const DemoSession s = signIn();
        await(storage()->saveToken(s.idToken));
        await(storage()->saveRefreshToken(s.refreshToken));
        // This address has the same host and port as the back end and differs in its path, so
        // isExternal cannot decide by host alone.
        const QString external = m_server.baseUrl() + "/gdrive/drive/v3/files";
        QVERIFY(api()->isExternal(external));

        // Limited to one use, so the 401 added below takes over for the second request.
        m_server.addFault({{"path", "/gdrive/"}, {"status", 200}, {"body", QJsonObject{{"files", QJsonArray()}}}, {"times", 1}});
        QCOMPARE(await(api()->send(HttpRequest::make("GET", external))).statusCode, 200);

        m_server.addFault({{"path", "/gdrive/"}, {"status", 401}});
        const auto failure = failureOf<ApiException>(api()->send(HttpRequest::make("GET", external)));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), std::optional<int>(401));
        QVERIFY(failure->toString().startsWith("ApiException(401): "));

        const QJsonArray sent = requests("/gdrive/");
        QCOMPARE(sent.size(), 2);
        for (const QJsonValue &r : sent)
            QVERIFY(!carriesAuthorization(r));
        QCOMPARE(requests("/securetoken/").size(), 0);
        // The refusal came from another service, so the stored token must be untouched, neither
        // refreshed nor cleared.
        QCOMPARE(await(storage()->getToken()), s.idToken);
    }

    void failuresBecomeTheThreeExceptionTypes()
    {
        // The server's own answer for an unknown address, with no fault involved.
        QVERIFY(failureOf<NotFoundException>(api()->checkEmail("nobody@ciravo.test")));
        // Used once, so the dropped connection set up further down is not hidden behind this 500.
        m_server.addFault({{"path", "/backend/verify-device"}, {"status", 500}, {"times", 1}});
        auto serverError = failureOf<ApiException>(api()->verifyDevice("d6"));
        QVERIFY(serverError);
        QCOMPARE(serverError->statusCode(), std::optional<int>(500));

        // No answer at all: no status, the client's own description.
        // (Every time: the network layer itself re-sends a request once when a kept-alive
        // connection closes under it.)
        m_server.addFault({{"path", "/backend/verify-device"}, {"drop", true}});
        auto dropped = failureOf<ApiException>(api()->verifyDevice("d7"));
        QVERIFY(dropped);
        // Without an answer there is no status, and toString() prints the missing value as "null".
        QCOMPARE(dropped->statusCode(), std::nullopt);
        QVERIFY2(dropped->toString().startsWith("ApiException(null): "), qPrintable(dropped->toString()));
    }

    void oneTimeCodeSignIn()
    {
        // This call makes the server issue a code, so it has to come before lastOtp() reads one.
        await(api()->checkEmail("otp@ciravo.test"));
        const QString code = m_server.lastOtp("otp@ciravo.test");
        QVERIFY(!code.isEmpty());
        keep(code);
        // The wrong code is 000000 unless that happens to be the real one, in which case 111111 is
        // used. The attempt is therefore wrong whatever code was issued, and the right code must
        // still work after it.
        QVERIFY(failureOf<UnauthorizedException>(api()->verifyOtp("otp@ciravo.test", code == "000000" ? "111111" : "000000", "dev-1")));
        const QString token = keep(await(api()->verifyOtp("otp@ciravo.test", code, "dev-1")));
        QCOMPARE(JwtHelper::payload(token)->value("email"), QJsonValue("otp@ciravo.test"));
        // The last entry is taken because the attempt with the wrong code was logged first.
        const QJsonObject body = requests("/backend/auth/verify-otp").last().toObject().value("body").toObject();
        QCOMPARE(body.value("app"), QJsonValue("ciravo"));
        QCOMPARE(body.value("version"), QJsonValue("100"));
        QCOMPARE(body.value("device_id"), QJsonValue("dev-1"));
    }

    void oneTimeCodeAnswerWithoutToken_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("missing") << QJsonObject{{"email", "otp@ciravo.test"}};
        QTest::newRow("not a string") << QJsonObject{{"token", 5}};
        // An empty text is treated like a missing token; otherwise the caller would go on with a
        // token that cannot identify anyone.
        QTest::newRow("empty") << QJsonObject{{"token", ""}};
    }
    void oneTimeCodeAnswerWithoutToken()
    {
        QFETCH(QJsonObject, body);
        m_server.addFault({{"path", "/backend/auth/verify-otp"}, {"status", 201}, {"body", body}});
        const auto failure = failureOf<ApiException>(api()->verifyOtp("otp@ciravo.test", "123456", "dev-1"));
        QVERIFY(failure);
        // The status in the text is the 201 of the answer itself: the request succeeded and only
        // its content was unusable.
        QCOMPARE(failure->toString(), QStringLiteral("ApiException(201): No token in OTP response"));
    }

    void metadataLookups()
    {
        const TmdbResult byId = await(api()->resolveTmdbById(90001, "tv"));
        QCOMPARE(byId.id, std::optional<qint64>(90001));
        QVERIFY(!byId.title.isEmpty());
        // The caller passes no language; the client adds "vi" itself.
        QCOMPARE(requests("/backend/tmdb/tv/90001").at(0).toObject().value("query").toObject().value("language"),
                 QJsonValue("vi"));
        QVERIFY(failureOf<NotFoundException>(api()->resolveTmdbById(424242, "movie")));

        const TmdbResult byName = await(api()->resolveTmdbFilename("The.Quiet.Harbor.S01E02.1080p.mkv"));
        // The file name leads to the same entry as the lookup by id above, so both ways agree on
        // 90001.
        QCOMPARE(byName.id, std::optional<qint64>(90001));
        // The text ends with an opening brace, so it matches only when the answer's object is
        // logged right after the label.
        QVERIFY(m_profile.log->contains("[ApiClient] /tmdb/resolve-filename response: {"));
    }

    void metadataAnswerWithoutTitleOrId_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("found");
        // A title of blanks counts as no title and a null id as no id, so nothing identifies a
        // film and the 200 is reported as not found.
        QTest::newRow("blank title, null id") << QJsonObject{{"title", "  "}, {"id", QJsonValue::Null}} << false;
        QTest::newRow("no title, no id") << QJsonObject{{"overview", "x"}} << false;
        // Either of the two is enough. The id 5 makes this a result although its title is empty,
        // and the test then expects that empty title back unchanged.
        QTest::newRow("empty title, id") << QJsonObject{{"title", ""}, {"id", 5}} << true;
        QTest::newRow("title, no id") << QJsonObject{{"title", "Some Film"}} << true;
    }
    void metadataAnswerWithoutTitleOrId()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, found);
        m_server.addFault({{"path", "/backend/tmdb/resolve-filename"}, {"status", 200}, {"body", body}});
        if (found)
            QCOMPARE(await(api()->resolveTmdbFilename("x.mkv")).title, body.value("title").toString());
        else
            QVERIFY(failureOf<NotFoundException>(api()->resolveTmdbFilename("x.mkv")));
    }

    // Answers that are not objects, which the back end itself never gives: a scripted server.
    void metadataAnswerThatIsNotAnObject_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");
        QTest::newRow("array") << QByteArray("[1,2]") << "array";
        QTest::newRow("string") << QByteArray("\"The Quiet Harbor\"") << "string";
        // A bare null is valid JSON, so it is reported by its own kind and not as text that is not
        // JSON.
        QTest::newRow("null") << QByteArray("null") << "null";
        QTest::newRow("not JSON") << QByteArray("<html>") << "text that is not JSON";
    }
    void metadataAnswerThatIsNotAnObject()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        ScriptedHttpServer scripted;
        scripted.onRequest([body](auto &x) { x.reply(200, body); });
        // Only the back end address changes, so both lookups go to the scripted server while the
        // remaining settings stay those of the development server.
        AppSettings settings = m_server.settings();
        settings.backendBaseUrl = scripted.baseUrl();
        TestContainer container(settings);
        // Both lookups must describe a wrong answer in the same words. The lookup by id runs
        // first, which makes the lookup by file name entry 1 in the check of the target below.
        for (auto lookup : {0, 1}) {
            auto task = lookup ? container->apiClient()->resolveTmdbFilename("x.mkv")
                               : container->apiClient()->resolveTmdbById(7, "movie");
            const auto failure = failureOf<ApiException>(std::move(task));
            QVERIFY(failure);
            // No status is given although the server replied 200: the text names the kind of JSON
            // found instead.
            QCOMPARE(failure->toString(), "ApiException(null): Unexpected TMDB response: " + kind);
        }
        QCOMPARE(scripted.requests().at(1).target, QByteArray("/tmdb/resolve-filename?filename=x.mkv&language=vi"));
    }

    void exceptionTextForms()
    {
        QCOMPARE(ApiException(std::nullopt, "Connection refused").toString(), QStringLiteral("ApiException(null): Connection refused"));
        QCOMPARE(ApiException(503, "busy").toString(), QStringLiteral("ApiException(503): busy"));
        // This text is a sentence in Vietnamese saying that no matching film was found. It has
        // neither the class name nor a status, unlike the two forms above.
        QCOMPARE(NotFoundException().toString(), QStringLiteral("Không tìm thấy phim phù hợp"));
        QCOMPARE(UnauthorizedException().toString(), QStringLiteral("UnauthorizedException"));
    }
};

// No window system is needed, as the tests run on a QCoreApplication.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "ApiClientTest.moc"
