#include "HttpCall.h"
#include "support/DevServer.h"
#include "support/FileModes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QtTest>

// The file hosts: Google Drive, Microsoft Graph shares, Fshare and PikPak, as the program's
// clients call them.
class HostsTest : public QObject {
    Q_OBJECT

private:
    DevServerProcess m_server;
    QNetworkAccessManager m_nam;
    AppSettings m_settings;

    static QString encoded(const QString &s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }

    QJsonArray driveList(const QString &folderId, const QString &key, int *status = nullptr)
    {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("q"), encoded(QStringLiteral("'%1' in parents and trashed = false").arg(folderId)));
        q.addQueryItem(QStringLiteral("key"), key);
        q.addQueryItem(QStringLiteral("fields"), encoded(QStringLiteral("files(id, name, size, mimeType)")));
        q.addQueryItem(QStringLiteral("pageSize"), QStringLiteral("1000"));
        const HttpResult r = httpCall(m_nam, "GET", QUrl(m_settings.googleDriveApiBaseUrl + QStringLiteral("/drive/v3/files?")
                                                         + q.toString(QUrl::FullyEncoded)));
        if (status)
            *status = r.status;
        return r.json().value(QStringLiteral("files")).toArray();
    }

    static QString shareToken(const QString &link)
    {
        return QStringLiteral("u!") + QString::fromLatin1(link.toUtf8().toBase64(QByteArray::Base64UrlEncoding
                                                                                   | QByteArray::OmitTrailingEquals));
    }

    HttpResult fshareLogin(const QString &email, const QString &password, const QString &appKey,
                           const QByteArray &userAgent = "ciravoplayerpc-QMW2WX")
    {
        return httpJson(m_nam, "POST", QUrl(m_settings.fshareApiBaseUrl + QStringLiteral("/api/user/login")),
                        {{QStringLiteral("app_key"), appKey}, {QStringLiteral("user_email"), email},
                         {QStringLiteral("password"), password}},
                        {{"User-Agent", userAgent}, {"cache-control", "no-cache"}});
    }
    HttpResult fshareDownload(const QString &code, const QString &sessionId, const QString &token)
    {
        return httpJson(m_nam, "POST", QUrl(m_settings.fshareApiBaseUrl + QStringLiteral("/api/session/download")),
                        {{QStringLiteral("zipflag"), 0},
                         {QStringLiteral("url"), m_settings.fshareWebBaseUrl + QStringLiteral("/file/") + code
                                                     + QStringLiteral("?share=") + m_settings.fshareReferralNumber},
                         {QStringLiteral("password"), QString()},
                         {QStringLiteral("token"), token}},
                        {{"User-Agent", m_settings.fshareDefaultUserAgent.toLatin1()},
                         {"Cookie", "session_id=" + sessionId.toLatin1()}});
    }
    QJsonArray fshareFolder(const QString &code)
    {
        return httpCall(m_nam, "GET", QUrl(m_settings.fshareWebBaseUrl + QStringLiteral("/api/v3/files/folder?linkcode=")
                                           + code + QStringLiteral("&per-page=100")),
                        {}, {{"User-Agent", m_settings.fshareDefaultUserAgent.toLatin1()}})
            .json()
            .value(QStringLiteral("items"))
            .toArray();
    }

    // The client's side of the PikPak captcha signature.
    QString captchaSign(const QString &deviceId, const QString &timestamp) const
    {
        QString text = m_settings.pikpakClientId + QStringLiteral("undefined") + m_settings.pikpakPackageName + deviceId + timestamp;
        for (const QString &salt : m_settings.pikpakCaptchaSalts)
            text = QString::fromLatin1(QCryptographicHash::hash((text + salt).toUtf8(), QCryptographicHash::Md5).toHex());
        return QStringLiteral("1.") + text;
    }
    static QString newDeviceId()
    {
        QByteArray bytes(16, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(QRandomGenerator::system()->bounded(256));
        return QString::fromLatin1(bytes.toHex());
    }
    Headers pikpakHeaders(const QString &deviceId) const
    {
        return {{"x-client-id", m_settings.pikpakClientId.toLatin1()},
                {"x-client-version", m_settings.pikpakClientVersion.toLatin1()},
                {"x-device-id", deviceId.toLatin1()}};
    }
    HttpResult captcha(const QString &deviceId, const QString &action, const QString &sign = QString(),
                       const QJsonObject &extra = {})
    {
        const QString timestamp = QString::number(QDateTime::currentMSecsSinceEpoch());
        QJsonObject meta{{QStringLiteral("captcha_sign"), sign.isNull() ? captchaSign(deviceId, timestamp) : sign},
                         {QStringLiteral("client_version"), QStringLiteral("undefined")},
                         {QStringLiteral("package_name"), m_settings.pikpakPackageName},
                         {QStringLiteral("user_id"), QString()},
                         {QStringLiteral("timestamp"), timestamp}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            meta.insert(it.key(), it.value());
        return httpJson(m_nam, "POST", QUrl(m_settings.pikpakUserApiBaseUrl + QStringLiteral("/v1/shield/captcha/init")),
                        {{QStringLiteral("client_id"), m_settings.pikpakClientId}, {QStringLiteral("action"), action},
                         {QStringLiteral("device_id"), deviceId}, {QStringLiteral("meta"), meta}},
                        pikpakHeaders(deviceId));
    }
    HttpResult pikpakSignIn(const QString &email, const QString &password)
    {
        const QString device = newDeviceId();
        const QString token = captcha(device, QStringLiteral("POST:/v1/auth/signin"), QString(),
                                      {{QStringLiteral("username"), email}})
                                  .json().value(QStringLiteral("captcha_token")).toString();
        return httpJson(m_nam, "POST", QUrl(m_settings.pikpakUserApiBaseUrl + QStringLiteral("/v1/auth/signin")),
                        {{QStringLiteral("username"), email}, {QStringLiteral("password"), password},
                         {QStringLiteral("client_id"), m_settings.pikpakClientId}},
                        pikpakHeaders(device) + Headers{{"x-captcha-token", token.toLatin1()}});
    }
    HttpResult pikpakGet(const QString &accessToken, const QString &action, const QString &pathAndQuery)
    {
        const QString device = newDeviceId();
        const QString token = captcha(device, action).json().value(QStringLiteral("captcha_token")).toString();
        return httpCall(m_nam, "GET", QUrl(m_settings.pikpakDriveApiBaseUrl + pathAndQuery), {},
                        pikpakHeaders(device) + bearer(accessToken) + Headers{{"x-captcha-token", token.toLatin1()}});
    }
    QString pikpakToken()
    {
        return pikpakSignIn(QStringLiteral("pikpak@ciravo.test"), QStringLiteral("pikpak-pass-123"))
            .json().value(QStringLiteral("access_token")).toString();
    }
    static QJsonObject byName(const QJsonArray &items, const QString &name)
    {
        for (const QJsonValue &v : items) {
            if (v.toObject().value(QStringLiteral("name")).toString() == name)
                return v.toObject();
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_settings = m_server.settings();
    }

    void driveListsASharedFolder()
    {
        int status = 0;
        const QJsonArray files = driveList(QStringLiteral("1TidewaterDemoFolderS01aaaaaaaaa"), m_settings.googleApiKey, &status);
        QCOMPARE(status, 200);
        QCOMPARE(files.size(), 7); // four episodes, Specials, .DS_Store, cover.jpg.txt
        const QJsonObject episode = byName(files, QStringLiteral("Tidewater.S01E01.1080p.mkv"));
        QCOMPARE(episode.keys(), (QStringList{QStringLiteral("id"), QStringLiteral("mimeType"), QStringLiteral("name"), QStringLiteral("size")}));
        QVERIFY(episode.value(QStringLiteral("size")).isString());
        const QJsonObject specials = byName(files, QStringLiteral("Specials"));
        QCOMPARE(specials.value(QStringLiteral("mimeType")).toString(), QStringLiteral("application/vnd.google-apps.folder"));
        QVERIFY(!specials.contains(QStringLiteral("size")));
        // Its sub-folder lists too, and its own sub-folder in turn.
        const QJsonArray inner = driveList(specials.value(QStringLiteral("id")).toString(), m_settings.googleApiKey);
        QVERIFY(!byName(inner, QStringLiteral("Deeper")).isEmpty());

        // The media of a file, ranged.
        const QString media = m_settings.googleDriveApiBaseUrl + QStringLiteral("/drive/v3/files/")
                              + episode.value(QStringLiteral("id")).toString() + QStringLiteral("?alt=media&key=")
                              + m_settings.googleApiKey;
        const HttpResult part = httpCall(m_nam, "GET", QUrl(media), {}, {{"Range", "bytes=0-9"}});
        QCOMPARE(part.status, 206);
        QCOMPARE(part.body.size(), 10);
        QCOMPARE(part.body, QByteArray::fromHex("1a45dfa3") + part.body.mid(4)); // a Matroska file
    }

    void driveRefusesBadKeysAndHidesUnsharedFolders()
    {
        int status = 0;
        driveList(QStringLiteral("1TidewaterDemoFolderS01aaaaaaaaa"), QStringLiteral("wrong"), &status);
        QCOMPARE(status, 400);
        QCOMPARE(driveList(QStringLiteral("1PrivateDemoFolderNotShared00000"), m_settings.googleApiKey, &status).size(), 0);
        QCOMPARE(status, 200);
        QCOMPARE(driveList(QStringLiteral("1NoSuchFolder"), m_settings.googleApiKey, &status).size(), 0);
    }

    void graphListsAShareAndRedirectsContent()
    {
        const QString share = shareToken(QStringLiteral("https://1drv.ms/f/s!AqDemoCopperValley01"));
        const QString base = m_settings.graphApiBaseUrl + QStringLiteral("/v1.0/shares/") + share;
        const HttpResult root = httpCall(m_nam, "GET", QUrl(base + QStringLiteral("/root/children")));
        QCOMPARE(root.status, 200);
        const QJsonArray value = root.json().value(QStringLiteral("value")).toArray();
        QCOMPARE(value.size(), 5);
        const QJsonObject bonus = byName(value, QStringLiteral("Bonus"));
        QCOMPARE(bonus.value(QStringLiteral("folder")).toObject().value(QStringLiteral("childCount")).toInt(), 1);
        const HttpResult inner = httpCall(m_nam, "GET", QUrl(base + QStringLiteral("/items/") + bonus.value(QStringLiteral("id")).toString()
                                                             + QStringLiteral("/children")));
        const QJsonObject file = inner.json().value(QStringLiteral("value")).toArray().first().toObject();
        QVERIFY(file.contains(QStringLiteral("file")));
        const HttpResult content = httpCall(m_nam, "GET", QUrl(base + QStringLiteral("/items/") + file.value(QStringLiteral("id")).toString()
                                                               + QStringLiteral("/content")));
        QCOMPARE(content.status, 302);
        const HttpResult bytes = httpCall(m_nam, "GET", QUrl(QString::fromUtf8(content.header("location"))));
        QCOMPARE(bytes.status, 200);
        QCOMPARE(bytes.body.size(), file.value(QStringLiteral("size")).toInteger());

        QCOMPARE(httpCall(m_nam, "GET", QUrl(m_settings.graphApiBaseUrl + QStringLiteral("/v1.0/shares/")
                                             + shareToken(QStringLiteral("https://1drv.ms/f/s!Unknown")) + QStringLiteral("/root/children"))).status,
                 404);
    }

    void fshareSignInChecksAppKeyAndPassword()
    {
        const QString key = httpCall(m_nam, "GET", QUrl(m_settings.backendBaseUrl + QStringLiteral("/fshareconfig")))
                                .json().value(QStringLiteral("fshare_app_key")).toString();
        QCOMPARE(fshareLogin(QStringLiteral("vip@ciravo.test"), QStringLiteral("wrong"), key).status, 405);
        QCOMPARE(fshareLogin(QStringLiteral("vip@ciravo.test"), QStringLiteral("fshare-pass-123"), QStringLiteral("bad-key")).status, 400);
        const HttpResult ok = fshareLogin(QStringLiteral("vip@ciravo.test"), QStringLiteral("fshare-pass-123"), key);
        QCOMPARE(ok.status, 200);
        QVERIFY(!ok.json().value(QStringLiteral("token")).toString().isEmpty());
        QVERIFY(!ok.json().value(QStringLiteral("session_id")).toString().isEmpty());
        // The program's built-in fallback key works too.
        QCOMPARE(fshareLogin(QStringLiteral("vip@ciravo.test"), QStringLiteral("fshare-pass-123"), m_settings.fshareFallbackAppKey).status, 200);
    }

    void fshareFolderAndDownloads()
    {
        const HttpResult login = fshareLogin(QStringLiteral("vip@ciravo.test"), QStringLiteral("fshare-pass-123"),
                                             m_settings.fshareFallbackAppKey);
        const QString session = login.json().value(QStringLiteral("session_id")).toString();
        const QString token = login.json().value(QStringLiteral("token")).toString();

        const QJsonArray items = fshareFolder(QStringLiteral("SALTMARSH22"));
        QCOMPARE(items.size(), 3);
        QCOMPARE(byName(items, QStringLiteral("Trailers")).value(QStringLiteral("type")).toInt(), 0);
        const QString film = byName(items, QStringLiteral("Saltmarsh.2022.1080p.BluRay.mkv")).value(QStringLiteral("linkcode")).toString();
        const QString locked = byName(items, QStringLiteral("Saltmarsh.2022.Protected.1080p.mkv")).value(QStringLiteral("linkcode")).toString();

        const HttpResult link = fshareDownload(film, session, token);
        QCOMPARE(link.status, 200);
        const QString location = link.json().value(QStringLiteral("location")).toString();
        QCOMPARE(httpCall(m_nam, "GET", QUrl(location), {}, {{"Range", "bytes=0-3"}}).status, 206);

        const HttpResult protectedFile = fshareDownload(locked, session, token);
        QCOMPARE(protectedFile.status, 200);
        QCOMPARE(protectedFile.json().value(QStringLiteral("code")).toInt(), 123);
        QVERIFY(!protectedFile.json().contains(QStringLiteral("location")));

        QCOMPARE(fshareDownload(film, session, QStringLiteral("wrong-token")).status, 401);
        QCOMPARE(fshareDownload(film, QStringLiteral("wrong-session"), token).status, 401);
        m_server.expireToken(token);
        QCOMPARE(fshareDownload(film, session, token).status, 401);
    }

    void fshareFolderPagesStopAtOneHundred()
    {
        QCOMPARE(fshareFolder(QStringLiteral("ARCHIVEBOX1")).size(), 100);
        QCOMPARE(fshareFolder(QStringLiteral("NOSUCHCODE")).size(), 0);
    }

    // A page far past the end is an empty page, not a read out of bounds (the index once wrapped
    // round to a negative number).
    void fshareFolderPageFarPastTheEnd_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("30000000") << "30000000";
        QTest::newRow("largest int") << "2147483647";
        QTest::newRow("beyond int") << "99999999999";
        QTest::newRow("negative") << "-5";
    }
    void fshareFolderPageFarPastTheEnd()
    {
        QFETCH(QString, page);
        const HttpResult answer = httpCall(m_nam, "GET", QUrl(m_settings.fshareWebBaseUrl
                                                              + QStringLiteral("/api/v3/files/folder?linkcode=ARCHIVEBOX1&per-page=100&page=")
                                                              + page),
                                           {}, {{"User-Agent", m_settings.fshareDefaultUserAgent.toLatin1()}});
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.json().value(QStringLiteral("items")).isArray());
        QCOMPARE(fshareFolder(QStringLiteral("ARCHIVEBOX1")).size(), 100); // and the server still answers
    }

    // The key that signs every token is the owner's alone.
    void secretKeyIsOwnerOnly()
    {
#ifdef Q_OS_WIN
        QSKIP("the development back end sets Unix permission bits only; on Windows its data dir is the "
              "developer's own folder and keeps that folder's access list");
#else
        QCOMPARE(fileMode(m_server.dataDir() + QStringLiteral("/secret.key")), 0600);
#endif
    }

    // Links under the media folder that point back up (two of them in one folder, which used to
    // make the scan grow without end) are listed but never entered.
    void symlinkLoopsUnderTheMediaFolderEnd()
    {
        QTemporaryDir media;
        QVERIFY(QDir().mkpath(media.filePath("fshare/Looped/Season 1")));
        QFile(media.filePath(".demo-media-complete")).open(QIODevice::WriteOnly);
        QFile(media.filePath("fshare/Looped/a.mkv")).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(media.filePath("fshare/Looped"), media.filePath("fshare/Looped/back")));
        QVERIFY(QFile::link(media.filePath("fshare/Looped"), media.filePath("fshare/Looped/Season 1/up")));
        QVERIFY(QFile::link(media.filePath("fshare"), media.filePath("fshare/Looped/Season 1/top")));
        QTemporaryDir data;
        const QString demo = data.filePath("demo.json");
        QFile file(demo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"fshare": {"folders": [{"linkcode": "LOOPED1", "dir": "fshare/Looped"}]}})");
        file.close();

        DevServerProcess looped;
        DevServerProcess::Options options;
        options.demo = false;
        options.demoFile = demo;
        options.extraArguments = {QStringLiteral("--media"), media.path()};
        QVERIFY2(looped.start(options), qPrintable(looped.errorString()));
        const AppSettings settings = looped.settings();
        const QJsonArray items = httpCall(m_nam, "GET", QUrl(settings.fshareWebBaseUrl
                                                             + QStringLiteral("/api/v3/files/folder?linkcode=LOOPED1")),
                                          {}, {{"User-Agent", settings.fshareDefaultUserAgent.toLatin1()}})
                                     .json()
                                     .value(QStringLiteral("items"))
                                     .toArray();
        QStringList names;
        for (const QJsonValue &item : items)
            names << item.toObject().value(QStringLiteral("name")).toString();
        QCOMPARE(names, (QStringList{"a.mkv", "back", "Season 1"}));
    }

    void pikpakCaptchaNeedsTheRightSignature()
    {
        const QString device = newDeviceId();
        const HttpResult good = captcha(device, QStringLiteral("GET:/drive/v1/files"));
        QCOMPARE(good.status, 200);
        QVERIFY(!good.json().value(QStringLiteral("captcha_token")).toString().isEmpty());
        const QString sign = captchaSign(device, QStringLiteral("1"));
        QVERIFY(QRegularExpression(QStringLiteral("^1\\.[0-9a-f]{32}$")).match(sign).hasMatch());
        QCOMPARE(captcha(device, QStringLiteral("GET:/drive/v1/files"), QStringLiteral("1.") + QString(32, QLatin1Char('0'))).status, 400);
        // A signature made for another device id does not pass.
        QCOMPARE(captcha(device, QStringLiteral("GET:/drive/v1/files"),
                         captchaSign(newDeviceId(), QString::number(QDateTime::currentMSecsSinceEpoch()))).status,
                 400);
    }

    void pikpakSignIn()
    {
        QCOMPARE(pikpakSignIn(QStringLiteral("pikpak@ciravo.test"), QStringLiteral("wrong")).status, 400);
        const HttpResult ok = pikpakSignIn(QStringLiteral("pikpak@ciravo.test"), QStringLiteral("pikpak-pass-123"));
        QCOMPARE(ok.status, 200);
        QVERIFY(!ok.json().value(QStringLiteral("access_token")).toString().isEmpty());
        // Without a captcha token the sign-in is refused.
        const HttpResult bare = httpJson(m_nam, "POST", QUrl(m_settings.pikpakUserApiBaseUrl + QStringLiteral("/v1/auth/signin")),
                                         {{QStringLiteral("username"), QStringLiteral("pikpak@ciravo.test")},
                                          {QStringLiteral("password"), QStringLiteral("pikpak-pass-123")},
                                          {QStringLiteral("client_id"), m_settings.pikpakClientId}},
                                         pikpakHeaders(newDeviceId()));
        QCOMPARE(bare.status, 403);
    }

    void pikpakListsInPagesOfOneHundred()
    {
        const QString token = pikpakToken();
        const QString filters = encoded(QStringLiteral(R"({"phase":{"eq":"PHASE_TYPE_COMPLETE"},"trashed":{"eq":false}})"));
        const HttpResult root = pikpakGet(token, QStringLiteral("GET:/drive/v1/files"),
                                          QStringLiteral("/drive/v1/files?thumbnail_size=SIZE_LARGE&with_audit=true&limit=100&parent_id=&filters=") + filters);
        QCOMPARE(root.status, 200);
        const QJsonArray top = root.json().value(QStringLiteral("files")).toArray();
        const QString box = byName(top, QStringLiteral("Drama.Box")).value(QStringLiteral("id")).toString();
        QCOMPARE(byName(top, QStringLiteral("Drama.Box")).value(QStringLiteral("kind")).toString(), QStringLiteral("drive#folder"));
        QCOMPARE(root.json().value(QStringLiteral("next_page_token")).toString(), QString());

        int total = 0, pages = 0;
        QString pageToken;
        do {
            const HttpResult page = pikpakGet(token, QStringLiteral("GET:/drive/v1/files"),
                                              QStringLiteral("/drive/v1/files?limit=100&parent_id=") + box
                                                  + (pageToken.isEmpty() ? QString() : QStringLiteral("&page_token=") + encoded(pageToken))
                                                  + QStringLiteral("&filters=") + filters);
            QCOMPARE(page.status, 200);
            const QJsonArray files = page.json().value(QStringLiteral("files")).toArray();
            QCOMPARE(files.size(), pages == 0 ? 100 : 50);
            total += int(files.size());
            pageToken = page.json().value(QStringLiteral("next_page_token")).toString();
            ++pages;
        } while (!pageToken.isEmpty() && pages < 5);
        QCOMPARE(total, 150);
        QCOMPARE(pages, 2);

        // Trashed items are left out when the filter asks so.
        const QString movies = byName(top, QStringLiteral("Movies")).value(QStringLiteral("id")).toString();
        const HttpResult filtered = pikpakGet(token, QStringLiteral("GET:/drive/v1/files"),
                                              QStringLiteral("/drive/v1/files?parent_id=") + movies + QStringLiteral("&filters=") + filters);
        QVERIFY(byName(filtered.json().value(QStringLiteral("files")).toArray(), QStringLiteral("Deleted.Movie.2020.mkv")).isEmpty());
        QVERIFY(!byName(filtered.json().value(QStringLiteral("files")).toArray(), QStringLiteral("poster.txt")).isEmpty());
    }

    void pikpakRefusesWithoutValidTokens()
    {
        const QString token = pikpakToken();
        QCOMPARE(pikpakGet(QStringLiteral("bogus"), QStringLiteral("GET:/drive/v1/files"), QStringLiteral("/drive/v1/files")).status, 401);
        // A captcha token for another action does not cover the listing.
        QCOMPARE(pikpakGet(token, QStringLiteral("GET:/drive/v1/files/x"), QStringLiteral("/drive/v1/files")).status, 403);
        m_server.expireTokens(QStringLiteral("pikpak"));
        QCOMPARE(pikpakGet(token, QStringLiteral("GET:/drive/v1/files"), QStringLiteral("/drive/v1/files")).status, 401);
    }

    void pikpakFileLinksInEachForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("form");
        QTest::newRow("medias") << "Ember.Coast.S01E01.mp4" << "medias";
        QTest::newRow("links") << "Ember.Coast.S01E02.mp4" << "links";
        QTest::newRow("web_content_link") << "Ember.Coast.S01E03.mp4" << "web_content_link";
        QTest::newRow("no link") << "Ember.Coast.S01E04.mp4" << "none";
    }

    void pikpakFileLinksInEachForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, form);
        const QString token = pikpakToken();
        const auto list = [&](const QString &parent) {
            return pikpakGet(token, QStringLiteral("GET:/drive/v1/files"), QStringLiteral("/drive/v1/files?parent_id=") + parent)
                .json().value(QStringLiteral("files")).toArray();
        };
        const QString series = byName(list(QString()), QStringLiteral("Series")).value(QStringLiteral("id")).toString();
        const QString season = byName(list(series), QStringLiteral("Ember.Coast.S01")).value(QStringLiteral("id")).toString();
        const QString id = byName(list(season), name).value(QStringLiteral("id")).toString();
        QVERIFY(!id.isEmpty());
        const HttpResult r = pikpakGet(token, QStringLiteral("GET:/drive/v1/files/") + id,
                                       QStringLiteral("/drive/v1/files/") + id + QStringLiteral("?thumbnail_size=SIZE_LARGE"));
        QCOMPARE(r.status, 200);
        const QJsonObject answer = r.json();
        const QString media = answer.value(QStringLiteral("medias")).toArray().first().toObject()
                                  .value(QStringLiteral("link")).toObject().value(QStringLiteral("url")).toString();
        const QString octet = answer.value(QStringLiteral("links")).toObject().value(QStringLiteral("application/octet-stream"))
                                  .toObject().value(QStringLiteral("url")).toString();
        const QString web = answer.value(QStringLiteral("web_content_link")).toString();
        QCOMPARE(!media.isEmpty(), form == QLatin1String("medias"));
        QCOMPARE(!octet.isEmpty(), form == QLatin1String("links"));
        QCOMPARE(!web.isEmpty(), form == QLatin1String("web_content_link"));
        const QString link = media + octet + web;
        if (!link.isEmpty())
            QCOMPARE(httpCall(m_nam, "GET", QUrl(link), {}, {{"Range", "bytes=0-0"}}).status, 206);
    }
};

QTEST_GUILESS_MAIN(HostsTest)
#include "HostsTest.moc"
