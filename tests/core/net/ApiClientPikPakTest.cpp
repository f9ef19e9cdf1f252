// The PikPak members of the back-end client against the development back end's PikPak stand-in,
// which grants a captcha token only for a valid signature and accepts it only for the action and
// the device id it was granted for.

#include "core/net/ApiClient.h"
#include "core/net/ApiExceptions.h"
#include "support/DevServer.h"
#include "support/SessionTestSupport.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using TestAwait::await;
using TestAwait::failureOf;

namespace {

const QString kEmail = QStringLiteral("pikpak@ciravo.test");
const QString kPassword = QStringLiteral("pikpak-pass-123");
const QString kFileAction = QStringLiteral("GET:/drive/v1/files");

QJsonObject byName(const QJsonArray &items, const QString &name)
{
    for (const QJsonValue &v : items) {
        if (v.toObject().value("name").toString() == name)
            return v.toObject();
    }
    return {};
}

QString deviceHeaderOf(const QJsonValue &logged)
{
    return logged.toObject().value("headers").toObject().value("x-device-id").toString();
}

} // namespace

class ApiClientPikPakTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    BackendTestProfile m_profile;

    ApiClient *api() { return (*m_profile.container)->apiClient(); }
    QJsonArray captchas() { return m_server.requests("/pikpak-user/v1/shield/captcha/init"); }

    QString signIn()
    {
        return m_profile.secrets.keep(await(api()->loginPikPak(kEmail, kPassword)).accessToken);
    }
    QJsonArray list(const QString &token, const QString &parentId, std::optional<QString> pageToken = {})
    {
        return await(api()->getPikPakDriveFiles(token, pageToken, parentId)).items;
    }
    QString idOf(const QString &token, const QString &parentId, const QString &name)
    {
        return byName(list(token, parentId), name).value("id").toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void init()
    {
        m_profile.begin(m_server);
        m_profile.secrets.keep(kPassword);
    }

    void cleanup() { m_profile.end(); }

    // Checked against a digest chain computed outside the program, with the built-in settings.
    void theCaptchaSignatureOfKnownValues()
    {
        TestContainer container;
        const QString sign =
            container->apiClient()->_pikpakCaptchaSign("0123456789abcdef0123456789abcdef", "1700000000000");
        QCOMPARE(sign, QStringLiteral("1.9a8722d3c6d591ce59074c71c4adf1da"));
        QVERIFY(QRegularExpression("^1\\.[0-9a-f]{32}$").match(api()->_pikpakCaptchaSign("x", "1")).hasMatch());
    }

    void deviceIdsAreFreshHexadecimal()
    {
        const QString first = ApiClient::_pikpakDeviceId();
        const QString second = ApiClient::_pikpakDeviceId();
        const QRegularExpression form("^[0-9a-f]{32}$");
        QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
        QVERIFY2(form.match(second).hasMatch(), qPrintable(second));
        QVERIFY(first != second);
    }

    void theCommonHeaders()
    {
        const AppSettings &s = (*m_profile.container)->settings();
        const HttpHeaders headers = api()->_pikpakHeaders("d1");
        const HttpHeaders expected{{"Accept", "*/*"},
                                   {"Content-Type", "application/json"},
                                   {"Origin", s.pikpakWebOrigin.toUtf8()},
                                   {"Referer", s.pikpakWebOrigin.toUtf8() + "/"},
                                   {"x-client-id", s.pikpakClientId.toUtf8()},
                                   {"x-client-version", s.pikpakClientVersion.toUtf8()},
                                   {"x-device-id", "d1"}};
        QCOMPARE(headers, expected);
    }

    // The captcha request names the action and the e-mail; the sign-in uses its device id; the
    // account token of the back end never travels to the host.
    void signInGoesThroughACaptcha()
    {
        const QString token = signIn();
        QVERIFY(!token.isEmpty());
        const QJsonArray captcha = captchas();
        QCOMPARE(captcha.size(), 1);
        const QJsonObject body = captcha.at(0).toObject().value("body").toObject();
        QCOMPARE(body.value("action").toString(), QStringLiteral("POST:/v1/auth/signin"));
        QCOMPARE(body.value("meta").toObject().value("username").toString(), kEmail);
        QCOMPARE(body.value("meta").toObject().value("client_version").toString(), QStringLiteral("undefined"));
        QCOMPARE(body.value("meta").toObject().value("user_id").toString(), QString(""));
        const QJsonArray signIns = m_server.requests("/pikpak-user/v1/auth/signin");
        QCOMPARE(signIns.size(), 1);
        QCOMPARE(deviceHeaderOf(signIns.at(0)), body.value("device_id").toString());
        QCOMPARE(deviceHeaderOf(captcha.at(0)), body.value("device_id").toString());
        QVERIFY(!carriesAuthorization(signIns.at(0)));
    }

    void signInFailures_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password (400)") << "not-the-password" << QJsonObject() << std::optional<int>(400)
                                              << "Sai tài khoản hoặc mật khẩu PikPak";
        QTest::newRow("answer without access token")
            << kPassword << QJsonObject{{"path", "/pikpak-user/v1/auth/signin"}, {"status", 200}, {"body", QJsonObject{{"sub", "x"}}}}
            << std::optional<int>(200) << "Không thể đăng nhập tài khoản PikPak";
        QTest::newRow("captcha answer without token")
            << kPassword
            << QJsonObject{{"path", "/pikpak-user/v1/shield/captcha/init"}, {"status", 200}, {"body", QJsonObject{{"url", ""}}}}
            << std::optional<int>(200) << "PikPak captcha_token trống";
    }

    void signInFailures()
    {
        QFETCH(QString, password);
        QFETCH(QJsonObject, fault);
        QFETCH(std::optional<int>, status);
        QFETCH(QString, message);
        if (!fault.isEmpty())
            m_server.addFault(fault);
        m_profile.secrets.keep(password);
        const auto failure = failureOf<ApiException>(api()->loginPikPak(kEmail, password));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), status);
        QCOMPARE(failure->message(), message);
    }

    // Every listing has a device id of its own, shared by its captcha request and the listing.
    void eachListingHasItsOwnDeviceId()
    {
        const QString token = signIn();
        m_server.clearRequests();
        const QJsonArray first = list(token, "");
        list(token, "");
        QVERIFY(!byName(first, "Drama.Box").isEmpty());
        const QJsonArray captcha = captchas();
        const QJsonArray listings = m_server.requests("/pikpak-drive/drive/v1/files");
        QCOMPARE(captcha.size(), 2);
        QCOMPARE(listings.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QJsonObject body = captcha.at(i).toObject().value("body").toObject();
            QCOMPARE(body.value("action").toString(), kFileAction);
            QCOMPARE(deviceHeaderOf(listings.at(i)), body.value("device_id").toString());
        }
        QVERIFY(deviceHeaderOf(listings.at(0)) != deviceHeaderOf(listings.at(1)));
        const QJsonObject query = listings.at(0).toObject().value("query").toObject();
        QCOMPARE(query.value("limit").toString(), QStringLiteral("100"));
        QCOMPARE(query.value("thumbnail_size").toString(), QStringLiteral("SIZE_LARGE"));
        QCOMPARE(query.value("with_audit").toString(), QStringLiteral("true"));
        QVERIFY(carriesAuthorization(listings.at(0)));
    }

    // A folder of 150 items comes in a page of 100 with a token and a last page of 50 without;
    // the root's empty `next_page_token` is no token.
    void pagesAndTheirTokens()
    {
        const QString token = signIn();
        const PikPakPage root = await(api()->getPikPakDriveFiles(token, std::nullopt, ""));
        QVERIFY(!root.nextPageToken);
        const QString box = byName(root.items, "Drama.Box").value("id").toString();
        QVERIFY(!box.isEmpty());

        const PikPakPage first = await(api()->getPikPakDriveFiles(token, std::nullopt, box));
        QCOMPARE(first.items.size(), 100);
        QVERIFY(first.nextPageToken && !first.nextPageToken->isEmpty());
        const PikPakPage last = await(api()->getPikPakDriveFiles(token, first.nextPageToken, box));
        QCOMPARE(last.items.size(), 50);
        QVERIFY(!last.nextPageToken);
        QVERIFY(byName(first.items, "Drama.Box.E101.mp4").isEmpty());
        QVERIFY(!byName(last.items, "Drama.Box.E150.mp4").isEmpty());

        // Trashed items are left out.
        const QString movies = byName(root.items, "Movies").value("id").toString();
        QVERIFY(byName(list(token, movies), "Deleted.Movie.2020.mkv").isEmpty());
    }

    // The three forms in which the host gives a file's link, in their order of preference.
    void fileLinks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasLink");
        QTest::newRow("medias") << "Ember.Coast.S01E01.mp4" << true;
        QTest::newRow("links application/octet-stream, medias empty") << "Ember.Coast.S01E02.mp4" << true;
        QTest::newRow("web_content_link") << "Ember.Coast.S01E03.mp4" << true;
        QTest::newRow("no link at all") << "Ember.Coast.S01E04.mp4" << false;
    }

    void fileLinks()
    {
        QFETCH(QString, name);
        QFETCH(bool, hasLink);
        const QString token = signIn();
        const QString series = idOf(token, idOf(token, "", "Series"), "Ember.Coast.S01");
        const QString fileId = idOf(token, series, name);
        QVERIFY(!fileId.isEmpty());
        m_server.clearRequests();
        if (!hasLink) {
            const auto failure = failureOf<ApiException>(api()->getPikPakDriveFileLink(token, fileId));
            QVERIFY(failure);
            QCOMPARE(failure->message(), QStringLiteral("Không lấy được link phát PikPak"));
            return;
        }
        const QString link = await(api()->getPikPakDriveFileLink(token, fileId));
        m_profile.secrets.keep(QUrl(link).path());
        QVERIFY2(link.startsWith(m_server.baseUrl() + "/files/"), qPrintable(link));
        QCOMPARE(m_server.call("GET", link.mid(m_server.baseUrl().size())).status, 200);
        const QJsonObject captcha = captchas().at(0).toObject().value("body").toObject();
        QCOMPARE(captcha.value("action").toString(), "GET:/drive/v1/files/" + fileId);
    }

    // A rejected token is the host's refusal, unchanged: the caller decides whether to sign in.
    void aRejectedTokenFails()
    {
        const QString token = signIn();
        m_server.expireTokens("pikpak");
        const auto failure = failureOf<ApiException>(api()->getPikPakDriveFiles(token, std::nullopt, ""));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), std::optional<int>(401));
    }
};

QTEST_GUILESS_MAIN(ApiClientPikPakTest)
#include "ApiClientPikPakTest.moc"
