// The Fshare members of the back-end client against the development back end's Fshare stand-in:
// configuration cache, sign-in, VIP download links and folder listings.

#include "core/net/ApiClient.h"
#include "core/net/ApiExceptions.h"
#include "core/storage/PreferencesStore.h"
#include "core/storage/TokenStorage.h"
#include "support/DevServer.h"
#include "support/SessionTestSupport.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QTest>

using TestAwait::await;
using TestAwait::failureOf;

namespace {

const QString kEmail = QStringLiteral("vip@ciravo.test");
const QString kPassword = QStringLiteral("fshare-pass-123");
const QString kBackendKey = QStringLiteral("DevServerAppKeyFromBackend0000000000000");
constexpr qint64 kHourMs = 3600LL * 1000;

QJsonObject headersOf(const QJsonValue &logged)
{
    return logged.toObject().value("headers").toObject();
}

} // namespace

class ApiClientFshareTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    BackendTestProfile m_profile;

    ApiClient *api() { return (*m_profile.container)->apiClient(); }
    PreferencesStore *prefs() { return (*m_profile.container)->preferences(); }
    const AppSettings &settings() { return (*m_profile.container)->settings(); }
    QJsonArray requests(const QString &prefix) { return m_server.requests(prefix); }

    FshareSession signIn()
    {
        const FshareSession session = await(api()->loginFshare(kEmail, kPassword));
        m_profile.secrets.keep(session.token);
        m_profile.secrets.keep(session.sessionId);
        return session;
    }

    QString pageUrl(const QString &linkCode)
    {
        return settings().fshareWebBaseUrl + "/file/" + linkCode + "?share=" + settings().fshareReferralNumber;
    }

    // The link code of a named entry of a demo folder.
    QString linkCodeOf(const QString &folder, const QString &name)
    {
        for (const QJsonValue &item : await(api()->listFshareFiles(folder))) {
            if (item.toObject().value("name").toString() == name)
                return item.toObject().value("linkcode").toString();
        }
        return {};
    }

    void cacheConfig(const QString &key, std::optional<QString> userAgent, qint64 ageMs)
    {
        prefs()->setString("fshare_app_key_cache", key);
        if (userAgent)
            prefs()->setString("fshare_user_agent_cache", *userAgent);
        prefs()->setInt("fshare_app_key_cached_at", QDateTime::currentMSecsSinceEpoch() - ageMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void init()
    {
        m_profile.begin(m_server);
        m_server.expireTokens("fshare");
        m_profile.secrets.keep(kPassword);
    }

    void cleanup()
    {
        m_profile.end();
    }

    // ---- configuration ----

    void configComesFromTheBackEndAndIsCachedForADay()
    {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const ApiClient::FshareConfig config = await(api()->_getFshareConfig());
        QCOMPARE(config.appKey, kBackendKey);
        QCOMPARE(config.userAgent, settings().fshareDefaultUserAgent);
        QCOMPARE(requests("/backend/fshareconfig").size(), 1);
        QCOMPARE(prefs()->getString("fshare_app_key_cache"), std::optional<QString>(kBackendKey));
        QCOMPARE(prefs()->getString("fshare_user_agent_cache"), std::optional<QString>(config.userAgent));
        QVERIFY(prefs()->getInt("fshare_app_key_cached_at").value_or(0) >= before);

        // Kept across a restart; no second request.
        m_profile.container->restart();
        const ApiClient::FshareConfig again = await(api()->_getFshareConfig());
        QCOMPARE(again.appKey, kBackendKey);
        QCOMPARE(requests("/backend/fshareconfig").size(), 1);
    }

    void cacheAge_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<QString>("cachedKey");
        QTest::addColumn<std::optional<QString>>("cachedAgent");
        QTest::addColumn<bool>("asksBackEnd");
        QTest::addColumn<QString>("expectedKey");
        QTest::addColumn<QString>("expectedAgent"); // "" for the default
        const QString key23 = QStringLiteral("CachedKey23");
        const QString agent = QStringLiteral("cached-UA1");
        const QString byDefault;
        QTest::newRow("23 hours old") << 23 * kHourMs << key23 << std::optional<QString>(agent) << false << key23
                                      << agent;
        QTest::newRow("23 hours old, no user agent cached")
            << 23 * kHourMs << key23 << std::optional<QString>() << false << key23 << byDefault;
        QTest::newRow("25 hours old") << 25 * kHourMs << QStringLiteral("CachedKey25") << std::optional<QString>(agent)
                                      << true << kBackendKey << byDefault;
        QTest::newRow("fresh but empty key") << kHourMs << QString() << std::optional<QString>(agent) << true
                                             << kBackendKey << byDefault;
    }

    void cacheAge()
    {
        QFETCH(qint64, ageMs);
        QFETCH(QString, cachedKey);
        QFETCH(std::optional<QString>, cachedAgent);
        QFETCH(bool, asksBackEnd);
        QFETCH(QString, expectedKey);
        QFETCH(QString, expectedAgent);
        cacheConfig(cachedKey, cachedAgent, ageMs);
        const ApiClient::FshareConfig config = await(api()->_getFshareConfig());
        QCOMPARE(config.appKey, expectedKey);
        QCOMPARE(config.userAgent, expectedAgent.isEmpty() ? settings().fshareDefaultUserAgent : expectedAgent);
        QCOMPARE(requests("/backend/fshareconfig").size(), asksBackEnd ? 1 : 0);
        if (asksBackEnd) {
            QCOMPARE(prefs()->getString("fshare_app_key_cache"), std::optional<QString>(kBackendKey));
            QVERIFY(QDateTime::currentMSecsSinceEpoch() - prefs()->getInt("fshare_app_key_cached_at").value_or(0)
                    < 60 * 1000);
        }
    }

    void noKeyFromTheBackEndMeansTheFallback_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("empty key") << QJsonObject{{"status", 200},
                                                  {"body", QJsonObject{{"fshare_app_key", ""},
                                                                       {"fshare_user_agent", "other-AGENT1"}}}};
        QTest::newRow("no key") << QJsonObject{{"status", 200}, {"body", QJsonObject{{"other", 1}}}};
        QTest::newRow("server error") << QJsonObject{{"status", 500}};
        QTest::newRow("unreachable") << QJsonObject{{"drop", true}};
    }

    void noKeyFromTheBackEndMeansTheFallback()
    {
        QFETCH(QJsonObject, fault);
        fault.insert("path", "/backend/fshareconfig");
        m_server.addFault(fault);
        cacheConfig("OldCachedKey", QStringLiteral("old-AGENT1"), 30 * kHourMs); // stale, so the back end is asked

        const ApiClient::FshareConfig config = await(api()->_getFshareConfig());
        QCOMPARE(config.appKey, settings().fshareFallbackAppKey);
        QCOMPARE(config.userAgent, settings().fshareDefaultUserAgent);
        // Nothing is cached then.
        QCOMPARE(prefs()->getString("fshare_app_key_cache"), std::optional<QString>("OldCachedKey"));
        QCOMPARE(prefs()->getString("fshare_user_agent_cache"), std::optional<QString>("old-AGENT1"));

        // The sign-in goes ahead with the fallback key, which the host accepts.
        const FshareSession session = signIn();
        QVERIFY(!session.token.isEmpty() && !session.sessionId.isEmpty());
        const QJsonObject body = requests("/fshare-api/api/user/login").last().toObject().value("body").toObject();
        QCOMPARE(body.value("app_key").toString(), settings().fshareFallbackAppKey);
    }

    void aFailedConfigRequestIsLogged()
    {
        m_server.addFault({{"path", "/backend/fshareconfig"}, {"status", 503}});
        await(api()->_getFshareConfig());
        QVERIFY(m_profile.log->contains("[ApiClient] getFshareConfig failed: "));
    }

    // ---- sign-in ----

    void signInSendsTheAccountWithTheConfiguredAgent()
    {
        // The back end hands out its own user agent; a signed-in user's token stays with the back end.
        m_server.addFault({{"path", "/backend/fshareconfig"},
                           {"status", 200},
                           {"body", QJsonObject{{"fshare_app_key", kBackendKey}, {"fshare_user_agent", "agentx-ZZ9Q1A"}}}});
        const DemoSession account = DemoSession::signIn(m_server);
        m_profile.secrets.keep(account.idToken);
        m_profile.secrets.keep(account.refreshToken);
        await((*m_profile.container)->tokenStorage()->saveToken(account.idToken));

        const FshareSession session = signIn();
        QCOMPARE(session.sessionId.size(), 26);
        QVERIFY(!session.token.isEmpty());

        const QJsonValue config = requests("/backend/fshareconfig").at(0);
        QVERIFY(headersOf(config).contains("authorization"));
        const QJsonArray logins = requests("/fshare-api/api/user/login");
        QCOMPARE(logins.size(), 1);
        const QJsonObject headers = headersOf(logins.at(0));
        QVERIFY2(!headers.contains("authorization"), "the account token went to the file host");
        QCOMPARE(headers.value("user-agent").toString(), QStringLiteral("agentx-ZZ9Q1A"));
        QCOMPARE(headers.value("cache-control").toString(), QStringLiteral("no-cache"));
        QCOMPARE(headers.value("content-type").toString(), QStringLiteral("application/json"));
        const QJsonObject body = logins.at(0).toObject().value("body").toObject();
        QCOMPARE(body.value("app_key").toString(), kBackendKey);
        QCOMPARE(body.value("user_email").toString(), kEmail);
        QVERIFY(body.contains("password"));

        QVERIFY(m_profile.log->contains("[ApiClient] Fshare login attempt: email=vip@ciravo.test, pwd_len=15"));
        QVERIFY(m_profile.log->contains("[ApiClient] Fshare login response: "));
    }

    void refusedAccount_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("wrong password (405)") << 0;
        QTest::newRow("424") << 424;
    }

    void refusedAccount()
    {
        QFETCH(int, status);
        if (status)
            m_server.addFault({{"path", "/fshare-api/api/user/login"}, {"status", status}});
        const auto failure = failureOf<ApiException>(api()->loginFshare(kEmail, "not-the-password"));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Sai tài khoản hoặc mật khẩu Fshare"));
        QCOMPARE(failure->statusCode(), std::optional<int>(status ? status : 405));
        QVERIFY(m_profile.log->contains("[ApiClient] Fshare login error: status="));
    }

    void signInAnswersWithoutASession_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("message");
        const QString generic = QStringLiteral("Không thể đăng nhập tài khoản Fshare");
        QTest::newRow("the host's msg") << QJsonObject{{"code", 400}, {"msg", "Application for vip is not valid!"}}
                                        << QStringLiteral("Application for vip is not valid!");
        QTest::newRow("message when msg is absent") << QJsonObject{{"message", "Tài khoản đã bị khoá"}}
                                                    << QStringLiteral("Tài khoản đã bị khoá");
        QTest::newRow("msg present but empty") << QJsonObject{{"msg", ""}, {"message", "not used"}} << generic;
        QTest::newRow("msg not text") << QJsonObject{{"msg", 5}} << generic;
        QTest::newRow("token without session id") << QJsonObject{{"token", "t0k3n-only"}} << generic;
        QTest::newRow("session id with an empty token") << QJsonObject{{"token", ""}, {"session_id", "s1"}} << generic;
        QTest::newRow("nothing") << QJsonObject{} << generic;
    }

    void signInAnswersWithoutASession()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, message);
        m_server.addFault({{"path", "/fshare-api/api/user/login"}, {"status", 200}, {"body", body}});
        const auto failure = failureOf<ApiException>(api()->loginFshare(kEmail, kPassword));
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
    }

    void signInTransportFailures()
    {
        m_server.addFault({{"path", "/fshare-api/api/user/login"}, {"status", 500}, {"times", 1}});
        const auto error = failureOf<ApiException>(api()->loginFshare(kEmail, kPassword));
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional<int>(500));

        m_server.addFault({{"path", "/fshare-api/api/user/login"}, {"status", 404}, {"times", 1}});
        QVERIFY(failureOf<NotFoundException>(api()->loginFshare(kEmail, kPassword)));

        // (Every time: the network layer re-sends a request once when its connection is cut.)
        m_server.addFault({{"path", "/fshare-api/api/user/login"}, {"drop", true}});
        const auto dropped = failureOf<ApiException>(api()->loginFshare(kEmail, kPassword));
        QVERIFY(dropped);
        QCOMPARE(dropped->statusCode(), std::nullopt);
    }

    // ---- download links ----

    void aSessionGetsTheDirectLink()
    {
        // The sign-in uses the back end's agent; the download request always the program's own.
        m_server.addFault({{"path", "/backend/fshareconfig"},
                           {"status", 200},
                           {"body", QJsonObject{{"fshare_app_key", kBackendKey}, {"fshare_user_agent", "agentx-ZZ9Q1A"}}}});
        const QString code = linkCodeOf("SALTMARSH22", "Saltmarsh.2022.1080p.BluRay.mkv");
        QVERIFY(!code.isEmpty());
        const FshareSession session = signIn();

        const QString link = await(api()->getFshareDownloadUrl(pageUrl(code), session.sessionId, session.token));
        QVERIFY2(link.startsWith(m_server.baseUrl()), qPrintable(link));
        m_profile.secrets.keep(QUrl(link).path()); // a signed ticket

        const QJsonArray sent = requests("/fshare-api/api/session/download");
        QCOMPARE(sent.size(), 1);
        const QJsonObject headers = headersOf(sent.at(0));
        QCOMPARE(headers.value("user-agent").toString(), settings().fshareDefaultUserAgent);
        QCOMPARE(headers.value("content-type").toString(), QStringLiteral("application/json"));
        QVERIFY(headers.contains("cookie"));
        QVERIFY(!headers.contains("authorization"));
        const QJsonObject body = sent.at(0).toObject().value("body").toObject();
        QCOMPARE(body.value("zipflag"), QJsonValue(0));
        QCOMPARE(body.value("url").toString(), pageUrl(code));
        QVERIFY(body.contains("password") && body.contains("token"));

        // The link serves the file.
        const auto answer = m_server.call("GET", QUrl(link).path(QUrl::FullyEncoded) + "?" + QUrl(link).query(QUrl::FullyEncoded),
                                          {}, {{"Range", "bytes=0-15"}});
        QVERIFY2(answer.status == 200 || answer.status == 206, qPrintable(QString::number(answer.status)));
    }

    void aProtectedFileNeedsItsPassword()
    {
        const QString code = linkCodeOf("SALTMARSH22", "Saltmarsh.2022.Protected.1080p.mkv");
        QVERIFY(!code.isEmpty());
        const FshareSession session = signIn();
        const auto failure = failureOf<ApiException>(api()->getFshareDownloadUrl(pageUrl(code), session.sessionId, session.token));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("fshare_password_required"));
    }

    void anEndedSessionIsAnErrorOfTheHost()
    {
        const QString code = linkCodeOf("SALTMARSH22", "Saltmarsh.2022.1080p.BluRay.mkv");
        const FshareSession session = signIn();
        m_server.expireTokens("fshare");
        const auto failure = failureOf<ApiException>(api()->getFshareDownloadUrl(pageUrl(code), session.sessionId, session.token));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), std::optional<int>(401)); // the host's 401, not the account's
        QCOMPARE(requests("/fshare-api/api/session/download").size(), 1);
    }

    void downloadAnswers_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("result"); // a link, or the failure's message
        const QString link = QStringLiteral("http://127.0.0.1:9/x.mkv");
        const QString noLink = QStringLiteral("Không lấy được link tải Fshare VIP");
        QTest::newRow("location") << QJsonObject{{"location", link}} << link;
        QTest::newRow("code 123 wins over a location")
            << QJsonObject{{"code", 123}, {"location", link}} << QStringLiteral("fshare_password_required");
        QTest::newRow("empty location") << QJsonObject{{"location", ""}} << noLink;
        QTest::newRow("another code") << QJsonObject{{"code", 404}, {"msg", "File not found"}} << noLink;
    }

    void downloadAnswers()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, result);
        m_server.addFault({{"path", "/fshare-api/api/session/download"}, {"status", 200}, {"body", body}});
        try {
            const QString link = await(api()->getFshareDownloadUrl(pageUrl("ABC"), "sid", "tok"));
            QCOMPARE(link, result);
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), result);
        }
    }

    // ---- folders ----

    void listsAFolder()
    {
        const QJsonArray items = await(api()->listFshareFiles("SALTMARSH22"));
        QStringList names;
        for (const QJsonValue &v : items) {
            const QJsonObject item = v.toObject();
            names.append(item.value("name").toString());
            QVERIFY(!item.value("linkcode").toString().isEmpty());
            const bool folder = item.value("type").toInt(-1) == 0;
            QCOMPARE(folder, item.value("name").toString() == QLatin1String("Trailers"));
            if (!folder)
                QVERIFY(item.value("size").toDouble() > 0);
        }
        names.sort();
        QCOMPARE(names, (QStringList{"Saltmarsh.2022.1080p.BluRay.mkv", "Saltmarsh.2022.Protected.1080p.mkv", "Trailers"}));

        const QJsonArray sent = requests("/fshare-web/api/v3/files/folder");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).toObject().value("query").toObject(),
                 (QJsonObject{{"linkcode", "SALTMARSH22"}, {"per-page", "100"}}));
        QCOMPARE(headersOf(sent.at(0)).value("user-agent").toString(), settings().fshareDefaultUserAgent);
    }

    void aLargeFolderYieldsOnlyItsFirstHundred()
    {
        const QJsonArray items = await(api()->listFshareFiles("ARCHIVEBOX1"));
        QCOMPARE(items.size(), 100);
        QCOMPARE(requests("/fshare-web/").size(), 1);
    }

    void folderFailures()
    {
        QVERIFY(failureOf<NotFoundException>(api()->listFshareFiles("NOSUCHFOLDER")));

        m_server.addFault({{"path", "/fshare-web/api/v3/files/folder"}, {"status", 200},
                           {"body", QJsonObject{{"items", "not a list"}}}, {"times", 1}});
        QCOMPARE(await(api()->listFshareFiles("SALTMARSH22")).size(), 0);

        m_server.addFault({{"path", "/fshare-web/api/v3/files/folder"}, {"status", 502}, {"times", 1}});
        const auto failure = failureOf<ApiException>(api()->listFshareFiles("SALTMARSH22"));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), std::optional<int>(502));
    }
};

QTEST_GUILESS_MAIN(ApiClientFshareTest)
#include "ApiClientFshareTest.moc"
