/*
 * Starts one development server for the whole class and compares its HTTP answers with the fixture
 * data it serves. Sign-in happens once, before the first test, with a one-time code read back from
 * the server object; the resulting token goes out as a bearer header wherever a signed-in caller
 * is meant. Index tests first ask the back end for a server's base address and then call that
 * address, so a broken address table fails them too. Download tests add a third step, requesting
 * the location that a redirect names. After sign-in the tests only read, so their order does not
 * matter.
 */
#include "HttpCall.h"
#include "support/DevServer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QUrlQuery>
#include <QtTest>

// The back end's catalogue (posts, servers, metadata, Fshare configuration) and its index
// servers (paged listings, raw-file redirects, ranged downloads).
class CatalogueTest : public QObject {
    Q_OBJECT

private:
    DevServerProcess m_server;
    QNetworkAccessManager m_nam;
    // Filled once by initTestCase, which fails when it is empty; Qt Test then runs none of the
    // tests, so they use it unchecked.
    QString m_token;

    // The path is appended as it stands, so it must begin with a slash and may carry a query that
    // is already encoded.
    QUrl backend(const QString &path) const { return m_server.url(QStringLiteral("/backend") + path); }
    // Looks the address up again on each call instead of building it here. An unknown key or a
    // failed request gives an empty string, and the address built on that has no host.
    QString serverBase(const QString &key)
    {
        return httpCall(m_nam, "GET", backend(QStringLiteral("/servers"))).json().value(key).toString();
    }
    // Encodes the slash and the space too (%2F, %20), so a whole path or title fits in one query
    // value and is not cut short at an & or #.
    static QString encoded(const QString &s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        const QString email = QStringLiteral("demo@ciravo.test");
        // This has to be answered before lastOtp is read below. Its own status is not checked:
        // without a valid code there is no token, and the last check reports that.
        httpJson(m_nam, "POST", backend(QStringLiteral("/auth/check-email")), {{QStringLiteral("email"), email}});
        m_token = httpJson(m_nam, "POST", backend(QStringLiteral("/auth/verify-otp")),
                           {{QStringLiteral("email"), email}, {QStringLiteral("otp"), m_server.lastOtp(email)}})
                      .json()
                      .value(QStringLiteral("token"))
                      .toString();
        QVERIFY(!m_token.isEmpty());
    }

    void postsNeedASignedInUser()
    {
        // The same address is asked first without and then with the token, so only the missing
        // sign-in can explain the 401.
        QCOMPARE(httpCall(m_nam, "GET", backend(QStringLiteral("/meta/QH2024"))).status, 401);
        const HttpResult r = httpCall(m_nam, "GET", backend(QStringLiteral("/meta/QH2024")), {}, bearer(m_token));
        QCOMPARE(r.status, 200);
        const QJsonObject post = r.json();
        // An index request is built from these two values: server is a key of the /servers answer,
        // and link_path is a folder on that server, the one indexListingShowsWhatTheFolderHolds
        // lists.
        QCOMPARE(post.value(QStringLiteral("server")).toString(), QStringLiteral("hn1"));
        QCOMPARE(post.value(QStringLiteral("link_path")).toString(), QStringLiteral("/Series/The.Quiet.Harbor.S01.1080p.WEB-DL.x264"));
        QCOMPARE(post.value(QStringLiteral("year")).toInt(), 2024);
        QCOMPARE(httpCall(m_nam, "GET", backend(QStringLiteral("/meta/NOPE")), {}, bearer(m_token)).status, 404);
    }

    void serversListIndexAddresses()
    {
        // No token is sent, so the address list has to be open to signed-out callers, unlike the
        // posts.
        const QJsonObject servers = httpCall(m_nam, "GET", backend(QStringLiteral("/servers"))).json();
        QCOMPARE(servers.value(QStringLiteral("hn1")).toString(), m_server.baseUrl() + QStringLiteral("/index/hn1"));
        QVERIFY(servers.contains(QStringLiteral("7")));
        QVERIFY(!servers.contains(QStringLiteral("missing-server")));
    }

    void metadataByFileName_data()
    {
        QTest::addColumn<QString>("filename");
        // Zero is also what toInt() gives for a missing id, so no row that expects a match may use
        // it.
        QTest::addColumn<int>("id"); // 0: not found
        QTest::newRow("episode file") << "The.Quiet.Harbor.S01E03.1080p.WEB-DL.x264.mkv" << 90001;
        QTest::newRow("film with year") << "Northern.Lights.2019.1080p.BluRay.x264.mkv" << 90004;
        QTest::newRow("search text") << "paper lanterns" << 90006;
        // Has to find the same entry as the marked title "Bến Cảng Lặng Im", which
        // metadataByIdIsTranslatedAndHasAlternatives reads from id 90001.
        QTest::newRow("Vietnamese title without marks") << "Ben Cang Lang Im" << 90001;
        QTest::newRow("unknown") << "Completely.Unknown.Show.S01E01.mkv" << 0;
    }

    void metadataByFileName()
    {
        QFETCH(QString, filename);
        QFETCH(int, id);
        // Encoding matters for rows with spaces: "paper lanterns" is sent as paper%20lanterns. The
        // one arg() call also means that no later call can take such a %20 for a place marker.
        const HttpResult r = httpCall(m_nam, "GET", backend(QStringLiteral("/tmdb/resolve-filename?filename=%1&language=vi")
                                                                .arg(encoded(filename))));
        if (id == 0) {
            QCOMPARE(r.status, 404);
            return;
        }
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("result")).toObject().value(QStringLiteral("id")).toInt(), id);
        // Only the type is checked, as the list may be empty for some titles; the by-id test looks
        // at its content.
        QVERIFY(r.json().value(QStringLiteral("alternatives")).isArray());
    }

    void metadataByIdIsTranslatedAndHasAlternatives()
    {
        const HttpResult vi = httpCall(m_nam, "GET", backend(QStringLiteral("/tmdb/tv/90001?language=vi")));
        QCOMPARE(vi.status, 200);
        const QJsonObject result = vi.json().value(QStringLiteral("result")).toObject();
        QCOMPARE(result.value(QStringLiteral("name")).toString(), QStringLiteral("Bến Cảng Lặng Im"));
        QCOMPARE(result.value(QStringLiteral("credits")).toObject().value(QStringLiteral("cast")).toArray().size(), 3);
        const QJsonArray alternatives = vi.json().value(QStringLiteral("alternatives")).toArray();
        QCOMPARE(alternatives.size(), 1);
        QCOMPARE(alternatives.first().toObject().value(QStringLiteral("id")).toInt(), 90002);
        // An id counts only together with its kind: 90001 exists under tv, so under movie it is
        // not found. A kind that does not exist, as in the next check, gets the same 404.
        QCOMPARE(httpCall(m_nam, "GET", backend(QStringLiteral("/tmdb/movie/90001?language=vi"))).status, 404);
        QCOMPARE(httpCall(m_nam, "GET", backend(QStringLiteral("/tmdb/book/90001"))).status, 404);
    }

    void fshareConfiguration()
    {
        const QJsonObject config = httpCall(m_nam, "GET", backend(QStringLiteral("/fshareconfig"))).json();
        // value() on a missing key gives an empty string, so an absent key and an empty one fail
        // alike.
        QVERIFY(!config.value(QStringLiteral("fshare_app_key")).toString().isEmpty());
        QVERIFY(!config.value(QStringLiteral("fshare_user_agent")).toString().isEmpty());
    }

    // Follows the next link of each page, exactly as the server gave it, until a page has none.
    // The 26 files come as 20 and then 6, so two pages are read.
    void indexListingPagesWithSkipTokens()
    {
        const QString base = serverBase(QStringLiteral("hn1"));
        QString url = base + QStringLiteral("/api?path=") + encoded(QStringLiteral("/Series/Long.Road.Home.S02.720p"));
        QStringList names;
        int pages = 0;
        // The bound of 10 ends the loop if the server keeps handing out links; the page count
        // below then fails instead of the test hanging.
        while (!url.isEmpty() && pages < 10) {
            const HttpResult r = httpCall(m_nam, "GET", QUrl(url), {}, bearer(m_token));
            QCOMPARE(r.status, 200);
            const QJsonObject folder = r.json().value(QStringLiteral("folder")).toObject();
            // childCount is the total for the folder, not for the page, so it reads 26 on both
            // pages.
            QCOMPARE(folder.value(QStringLiteral("childCount")).toInt(), 26);
            for (const QJsonValue &item : folder.value(QStringLiteral("value")).toArray()) {
                QVERIFY(item.toObject().contains(QStringLiteral("file")));
                names << item.toObject().value(QStringLiteral("name")).toString();
            }
            // The last page carries no link; the empty string read in its place ends the loop.
            const QString next = folder.value(QStringLiteral("@odata.nextLink")).toString();
            if (!next.isEmpty())
                QVERIFY(QUrlQuery(QUrl(next)).hasQueryItem(QStringLiteral("$skiptoken")));
            url = next;
            ++pages;
        }
        QCOMPARE(pages, 2);
        QCOMPARE(names.size(), 26);
        // Together with the count of 26, the first and last names show that joining the pages
        // keeps the order. Episode numbers have two digits, so name order is episode order.
        QCOMPARE(names.first(), QStringLiteral("Long.Road.Home.S02E01.720p.HDTV.mp4"));
        QCOMPARE(names.last(), QStringLiteral("Long.Road.Home.S02E26.720p.HDTV.mp4"));
        // A token that cannot be read is refused, not taken as a request for the first page.
        QCOMPARE(httpCall(m_nam, "GET", QUrl(base + QStringLiteral("/api?path=/Series&$skiptoken=garbage"))).status, 400);
    }

    // Query keys are read decoded, as clients that encode every key send them.
    void indexListingReadsEncodedQueryKeys()
    {
        const QString base = serverBase(QStringLiteral("hn1"));
        const QString path = encoded(QStringLiteral("/Series/Long.Road.Home.S02.720p"));
        const QString next = httpCall(m_nam, "GET", QUrl(base + QStringLiteral("/api?path=") + path))
                                 .json().value(QStringLiteral("folder")).toObject()
                                 .value(QStringLiteral("@odata.nextLink")).toString();
        // Decoded fully because encoded() is applied again below; a token still encoded would have
        // its % signs turned into %25 and no longer match.
        const QString token = QUrlQuery(QUrl(next)).queryItemValue(QStringLiteral("$skiptoken"), QUrl::FullyDecoded);
        QVERIFY(!token.isEmpty());
        // %24 is the encoded dollar sign of $skiptoken. If the server missed the key in this form
        // it would answer with the first page, starting at episode 1 instead of 21.
        const HttpResult second = httpCall(m_nam, "GET", QUrl(base + QStringLiteral("/api?path=") + path
                                                              + QStringLiteral("&%24skiptoken=") + encoded(token)));
        QCOMPARE(second.status, 200);
        const QJsonArray items = second.json().value(QStringLiteral("folder")).toObject().value(QStringLiteral("value")).toArray();
        QCOMPARE(items.size(), 6);
        QCOMPARE(items.first().toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Long.Road.Home.S02E21.720p.HDTV.mp4"));
    }

    void indexListingShowsWhatTheFolderHolds()
    {
        const HttpResult r = httpCall(m_nam, "GET", QUrl(serverBase(QStringLiteral("hn1")) + QStringLiteral("/api?path=")
                                                         + encoded(QStringLiteral("/Series/The.Quiet.Harbor.S01.1080p.WEB-DL.x264"))));
        QCOMPARE(r.status, 200); // signed-out callers may list this server
        // Keyed by name so that the checks do not depend on the listing's order.
        QHash<QString, QJsonObject> items;
        for (const QJsonValue &v : r.json().value(QStringLiteral("folder")).toObject().value(QStringLiteral("value")).toArray())
            items.insert(v.toObject().value(QStringLiteral("name")).toString(), v.toObject());
        // The listing leaves nothing out by name or type: a dot file and a text file appear beside
        // the videos.
        QVERIFY(items.contains(QStringLiteral(".hidden.mkv")));
        QVERIFY(items.contains(QStringLiteral("notes.txt")));
        QVERIFY(items.contains(QStringLiteral("The.Quiet.Harbor.S01E09.1080p.WEB-DL.x264")));
        // A missing entry would read as an empty object and a count of 0, so this also proves that
        // Extras is listed.
        QCOMPARE(items.value(QStringLiteral("Extras")).value(QStringLiteral("folder")).toObject().value(QStringLiteral("childCount")).toInt(), 2);
        QVERIFY(items.value(QStringLiteral("The.Quiet.Harbor.S01E01.1080p.WEB-DL.x264.mkv")).value(QStringLiteral("size")).toInteger() > 1000);
    }

    void indexServerAccess()
    {
        const QString sg2 = serverBase(QStringLiteral("sg2"));
        const QString path = QStringLiteral("/api?path=") + encoded(QStringLiteral("/Premium/Glass.Orchard.2021"));
        QCOMPARE(httpCall(m_nam, "GET", QUrl(sg2 + path)).status, 401);
        QCOMPARE(httpCall(m_nam, "GET", QUrl(sg2 + path), {}, bearer(m_token)).status, 200);
        // A token that is sent must be valid even where none is needed: hn1 lists for signed-out
        // callers, yet answers 401 to a bad one.
        QCOMPARE(httpCall(m_nam, "GET", QUrl(serverBase(QStringLiteral("hn1")) + QStringLiteral("/api?path=/Series")), {},
                          bearer(QStringLiteral("bad.token.here"))).status,
                 401);
        QCOMPARE(httpCall(m_nam, "GET", QUrl(serverBase(QStringLiteral("hn1")) + QStringLiteral("/api?path=/Nope"))).status, 404);
        // The first .. undoes Series and the other two climb above the root. That is refused as a
        // bad request, not looked up and reported as 404.
        QCOMPARE(httpCall(m_nam, "GET", QUrl(serverBase(QStringLiteral("hn1")) + QStringLiteral("/api?path=")
                                             + encoded(QStringLiteral("/Series/../../../gdrive")))).status,
                 400);
    }

    // Positions longer than any number: one beyond the file is still beyond it, a last byte beyond
    // it still means the end, and a suffix longer than the file is the whole file.
    void rangesWithPositionsBeyondEveryNumber_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange"); // with SIZE for the file's size
        // Past the largest 64-bit number, about 1.8e19, so a plain integer conversion would fail
        // or overflow.
        const QByteArray huge = "99999999999999999999999";
        QTest::newRow("first beyond") << "bytes=" + huge + "-" << 416 << QByteArray("bytes */SIZE");
        QTest::newRow("first beyond, last too") << "bytes=" + huge + "-" + huge << 416 << QByteArray("bytes */SIZE");
        QTest::newRow("last beyond") << "bytes=10-" + huge << 206 << QByteArray("bytes 10-LAST/SIZE");
        QTest::newRow("suffix beyond") << "bytes=-" + huge << 206 << QByteArray("bytes 0-LAST/SIZE");
    }

    void rangesWithPositionsBeyondEveryNumber()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        const QString file = QStringLiteral("/Movies/Northern.Lights.2019/Northern.Lights.2019.1080p.BluRay.x264.mkv");
        const HttpResult raw = httpCall(m_nam, "GET", QUrl(serverBase(QStringLiteral("hn1")) + QStringLiteral("/api/raw?path=") + encoded(file)),
                                        {}, bearer(m_token));
        // The redirect itself has to come back from the call, not be followed, since its location
        // header is needed next.
        QCOMPARE(raw.status, 302);
        // Read from the file on disk, so the expected header follows the fixture if its size
        // changes.
        const qint64 size = QFileInfo(DevServerProcess::mediaDir() + QStringLiteral("/index/hn1") + file).size();
        const HttpResult answer = httpCall(m_nam, "GET", QUrl(QString::fromUtf8(raw.header("location"))), {}, {{"Range", range}});
        QCOMPARE(answer.status, status);
        // Positions count from 0, so the last one is size - 1: for 1000 bytes, "bytes
        // 10-LAST/SIZE" becomes "bytes 10-999/1000". The 416 rows have no LAST, and only SIZE is
        // filled in.
        QCOMPARE(answer.header("content-range"),
                 contentRange.replace("LAST", QByteArray::number(size - 1)).replace("SIZE", QByteArray::number(size)));
    }

    void rawRedirectsToARangedDownload()
    {
        const QString file = QStringLiteral("/Movies/Northern.Lights.2019/Northern.Lights.2019.1080p.BluRay.x264.mkv");
        const HttpResult raw = httpCall(m_nam, "GET", QUrl(serverBase(QStringLiteral("hn1")) + QStringLiteral("/api/raw?path=") + encoded(file)),
                                        {}, bearer(m_token));
        QCOMPARE(raw.status, 302);
        const QUrl location(QString::fromUtf8(raw.header("location")));
        QVERIFY(location.toString().startsWith(m_server.baseUrl()));

        QFile original(DevServerProcess::mediaDir() + QStringLiteral("/index/hn1") + file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();

        // No token goes with this or the later requests to the location; the address alone is
        // enough to download.
        const HttpResult whole = httpCall(m_nam, "GET", location);
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.body, bytes);
        QCOMPARE(whole.header("accept-ranges"), QByteArray("bytes"));

        // Both ends of a range are included, so 100-199 is 100 bytes, the same as mid(100, 100).
        const HttpResult part = httpCall(m_nam, "GET", location, {}, {{"Range", "bytes=100-199"}});
        QCOMPARE(part.status, 206);
        QCOMPARE(part.body, bytes.mid(100, 100));
        QCOMPARE(part.header("content-range"), "bytes 100-199/" + QByteArray::number(bytes.size()));

        const HttpResult tail = httpCall(m_nam, "GET", location, {}, {{"Range", "bytes=-50"}});
        QCOMPARE(tail.status, 206);
        QCOMPARE(tail.body, bytes.right(50));

        const HttpResult open = httpCall(m_nam, "GET", location, {}, {{"Range", "bytes=" + QByteArray::number(bytes.size() - 10) + "-"}});
        QCOMPARE(open.body, bytes.right(10));

        // The last byte is at size - 1, so a range starting at size already lies beyond the file:
        // 416, with * in place of a range.
        const HttpResult beyond = httpCall(m_nam, "GET", location, {}, {{"Range", "bytes=" + QByteArray::number(bytes.size()) + "-"}});
        QCOMPARE(beyond.status, 416);
        QCOMPARE(beyond.header("content-range"), "bytes */" + QByteArray::number(bytes.size()));

        // HEAD has to announce the same length as GET while sending no body.
        const HttpResult head = httpCall(m_nam, "HEAD", location);
        QCOMPARE(head.status, 200);
        QCOMPARE(head.header("content-length"), QByteArray::number(bytes.size()));
        QVERIFY(head.body.isEmpty());

        QString forged = location.toString();
        // "/files/" has seven characters, so + 8 points at the second character after it. Changing
        // that one character has to make the address invalid: 403.
        forged.replace(forged.indexOf(QStringLiteral("/files/")) + 8, 1, QStringLiteral("Z"));
        QCOMPARE(httpCall(m_nam, "GET", QUrl(forged)).status, 403);
        // Only a file can be downloaded; a folder path is a bad request.
        QCOMPARE(httpCall(m_nam, "GET", QUrl(serverBase(QStringLiteral("hn1")) + QStringLiteral("/api/raw?path=/Movies"))).status, 400);
    }

    void imagesAreServed()
    {
        // Images sit directly under the server's root, so backend() is not used.
        const HttpResult r = httpCall(m_nam, "GET", m_server.url(QStringLiteral("/images/w780/quiet-harbor-poster.jpg")));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("content-type"), QByteArray("image/jpeg"));
        // FF D8 are the bytes every JPEG begins with, so this checks the content and not just the
        // declared type.
        QVERIFY(r.body.startsWith("\xFF\xD8"));
        // The picture exists, as the first request shows; it is the unknown width that gives 404.
        QCOMPARE(httpCall(m_nam, "GET", m_server.url(QStringLiteral("/images/w9999/quiet-harbor-poster.jpg"))).status, 404);
    }
};

// Runs without a GUI, so no display is needed, while network calls still get an event loop. The
// moc include after it is needed because the Q_OBJECT class is declared in this source and not in
// a header.
QTEST_GUILESS_MAIN(CatalogueTest)
#include "CatalogueTest.moc"
