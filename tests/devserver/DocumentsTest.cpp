/*
 * Drives the development server's document database over HTTP and checks what is stored, what is
 * refused and who may do either. Two accounts are signed up once; their uids go into document
 * paths and their tokens into bearer headers, so each can be tried against the other's data. Most
 * tests write typed values through small request wrappers and then read the document back. They
 * share one process and some documents, so order counts: the access rules expect A's app document
 * to be absent and must run before the tests that write it. Tests that use up the login-code quota
 * restart the server, which keeps documents and tokens.
 */
#include "HttpCall.h"
#include "support/DevServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// The document database: access rules, update masks, the typed-value codec, collections, the
// size limit and persistence.
constexpr int kCodeRequestsPerMinute = 120; // as the server counts

class DocumentsTest : public QObject {
    Q_OBJECT

private:
    DevServerProcess m_server;
    QNetworkAccessManager m_nam;
    // Set once in initTestCase. The tokens stay good across the restarts that some tests make, so
    // nobody has to sign in again.
    QString m_uidA, m_tokenA, m_uidB, m_tokenB;

    // The path has no leading slash, and the query brings its own question mark. Settings are read
    // on each call, so nothing kept here can go stale after a restart.
    QUrl doc(const QString &path, const QString &query = QString()) const
    {
        const AppSettings s = m_server.settings();
        return QUrl(s.documentsUrlPrefix() + path + query);
    }
    // An empty token means a signed-out caller: the request then carries no authorization header
    // at all, which the server treats differently from a bad token (403 or an open read, against
    // 401).
    HttpResult get(const QString &path, const QString &token = QString())
    {
        return httpCall(m_nam, "GET", doc(path), {}, token.isEmpty() ? Headers() : bearer(token));
    }
    // Wraps the fields in the {"fields": ...} object the database expects. Without an update mask
    // in the query the write replaces the whole document; with one it touches only the fields
    // named there.
    HttpResult patch(const QString &path, const QJsonObject &fields, const QString &token,
                     const QString &query = QString())
    {
        return httpJson(m_nam, "PATCH", doc(path, query), {{QStringLiteral("fields"), fields}},
                        token.isEmpty() ? Headers() : bearer(token));
    }
    HttpResult remove(const QString &path, const QString &token = QString())
    {
        return httpCall(m_nam, "DELETE", doc(path), {}, token.isEmpty() ? Headers() : bearer(token));
    }
    // Builds one typed value: str("1") is {"stringValue":"1"}. Since answers use the same form, it
    // serves for the expected side of comparisons as well.
    static QJsonObject str(const QString &s) { return {{QStringLiteral("stringValue"), s}}; }

    // If the answer lacks the uid or the token, the output is an empty string; initTestCase checks
    // the tokens before any test relies on them.
    void signUp(const QString &email, QString *uid, QString *token)
    {
        const HttpResult r = httpJson(
            m_nam, "POST",
            m_server.url(QStringLiteral("/identity/v1/accounts:signUp?key=") + m_server.settings().identityApiKey),
            {{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("abcdef")},
             {QStringLiteral("returnSecureToken"), true}});
        *uid = r.json().value(QStringLiteral("localId")).toString();
        *token = r.json().value(QStringLiteral("idToken")).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The first option is false here, while the run in demoUsersCloudDocumentIsSeeded passes
        // true; the accounts used by the other tests are the two made below.
        QVERIFY2(m_server.start(DevServerProcess::Options{false, {}, {}}), qPrintable(m_server.errorString()));
        signUp(QStringLiteral("a@ciravo.test"), &m_uidA, &m_tokenA);
        signUp(QStringLiteral("b@ciravo.test"), &m_uidB, &m_tokenB);
        QVERIFY(!m_tokenA.isEmpty() && !m_tokenB.isEmpty());
    }

    // The statuses keep three cases apart: 401 for a token that does not verify, 403 for a caller
    // who may not do this, signed out or not, and 404 for a permitted read of something absent.
    void accessRules_data()
    {
        QTest::addColumn<QString>("who");    // "A", "B", "none", "forged", "backend"
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");   // "{A}" stands for A's uid
        QTest::addColumn<int>("status");

        // 404 and not 403 shows that the owner got past the access check. It holds only while no
        // test has written this document yet.
        QTest::newRow("own app document, absent") << "A" << QByteArray("GET") << "users/{A}/apps/ciravo" << 404;
        QTest::newRow("own user document, write") << "A" << QByteArray("PATCH") << "users/{A}" << 200;
        // A collection with nothing in it still answers 200, unlike an absent document.
        QTest::newRow("own sessions list") << "A" << QByteArray("GET") << "users/{A}/apps/ciravo/sessions" << 200;
        QTest::newRow("another user's document") << "B" << QByteArray("GET") << "users/{A}/apps/ciravo" << 403;
        QTest::newRow("another user's write") << "B" << QByteArray("PATCH") << "users/{A}/apps/ciravo" << 403;
        // The document does exist by now, written by the second row, so the refusal cannot come
        // from its absence.
        QTest::newRow("another user's delete") << "B" << QByteArray("DELETE") << "users/{A}" << 403;
        QTest::newRow("signed out") << "none" << QByteArray("GET") << "users/{A}/apps/ciravo" << 403;
        QTest::newRow("forged token") << "forged" << QByteArray("GET") << "users/{A}/apps/ciravo" << 401;
        QTest::newRow("back-end session token") << "backend" << QByteArray("GET") << "users/{A}/apps/ciravo" << 401;
        QTest::newRow("all users") << "A" << QByteArray("GET") << "users" << 403;
        // Reading one code by its name needs no account, so the answer is 404; creating one or
        // listing them all is refused in the rows below.
        QTest::newRow("login code, read, signed out") << "none" << QByteArray("GET") << "loginCodes/ZZZZ" << 404;
        QTest::newRow("login code, create, signed out") << "none" << QByteArray("PATCH") << "loginCodes/ZZZZ" << 403;
        QTest::newRow("login codes, listed") << "A" << QByteArray("GET") << "loginCodes" << 403;
        QTest::newRow("other collection") << "A" << QByteArray("GET") << "secrets/x" << 403;
    }

    void accessRules()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        // Paths without the marker, such as loginCodes/ZZZZ, pass through unchanged.
        path.replace(QStringLiteral("{A}"), m_uidA);
        // "none" matches no branch below, so its request goes out without an authorization header.
        Headers headers;
        if (who == QLatin1String("A"))
            headers = bearer(m_tokenA);
        else if (who == QLatin1String("B"))
            headers = bearer(m_tokenB);
        else if (who == QLatin1String("forged"))
            headers = bearer(m_tokenA.left(m_tokenA.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".AAAA"));
        else if (who == QLatin1String("backend"))
            headers = bearer(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJ1c2VyX2lkIjoiYUBiLmMifQ.AAAA"));
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        const QByteArray body = method == "PATCH" ? QByteArray(R"({"fields":{"email":{"stringValue":"a@ciravo.test"}}})")
                                                  : QByteArray();
        const HttpResult r = httpCall(m_nam, method, doc(path), body, headers);
        QCOMPARE(r.status, status);
        if (status >= 400) {
            // Errors repeat the HTTP status in the body's code and add a status name, so clients
            // can rely on either.
            const QJsonObject error = r.json().value(QStringLiteral("error")).toObject();
            QCOMPARE(error.value(QStringLiteral("code")).toInt(), status);
            QVERIFY(!error.value(QStringLiteral("status")).toString().isEmpty());
        }
    }

    void patchWithoutMaskReplacesTheDocument()
    {
        const QString path = QStringLiteral("users/%1/apps/ciravo").arg(m_uidA);
        QCOMPARE(patch(path, {{QStringLiteral("a"), str(QStringLiteral("1"))}, {QStringLiteral("b"), str(QStringLiteral("2"))}}, m_tokenA).status, 200);
        // Sent without a mask and without a and b, so both of those have to go.
        const HttpResult r = patch(path, {{QStringLiteral("c"), str(QStringLiteral("3"))}}, m_tokenA);
        QCOMPARE(r.status, 200);
        const QJsonObject fields = get(path, m_tokenA).json().value(QStringLiteral("fields")).toObject();
        // Comparing the whole object makes a leftover a or b fail. The extra parentheses keep the
        // commas inside the braces from splitting the macro's arguments.
        QCOMPARE(fields, (QJsonObject{{QStringLiteral("c"), str(QStringLiteral("3"))}}));
    }

    void patchWithMaskChangesOnlyTheNamedFields()
    {
        const QString path = QStringLiteral("users/%1/apps/ciravo").arg(m_uidA);
        // Written without a mask, so the starting state is exactly these four fields, whatever an
        // earlier test left in the document.
        QCOMPARE(patch(path, {{QStringLiteral("groups"), str(QStringLiteral("g"))},
                              {QStringLiteral("fshareEmail"), str(QStringLiteral("f@x"))},
                              {QStringLiteral("pikpakEmail"), str(QStringLiteral("p@x"))},
                              {QStringLiteral("nested"), QJsonObject{{QStringLiteral("mapValue"),
                                                                      QJsonObject{{QStringLiteral("fields"),
                                                                                   QJsonObject{{QStringLiteral("x"), str(QStringLiteral("1"))},
                                                                                               {QStringLiteral("y"), str(QStringLiteral("2"))}}}}}}}},
                       m_tokenA).status,
                 200);
        // groups is replaced, files is created, fshareEmail is named but absent so it goes,
        // pikpakEmail is not named so it stays, nested.x changes and nested.y stays.
        const HttpResult r = patch(path,
                                   {{QStringLiteral("groups"), str(QStringLiteral("g2"))},
                                    {QStringLiteral("files"), QJsonObject{{QStringLiteral("arrayValue"), QJsonObject()}}},
                                    {QStringLiteral("ignored"), str(QStringLiteral("not in the mask"))},
                                    {QStringLiteral("nested"), QJsonObject{{QStringLiteral("mapValue"),
                                                                            QJsonObject{{QStringLiteral("fields"),
                                                                                         QJsonObject{{QStringLiteral("x"), str(QStringLiteral("9"))}}}}}}}},
                                   m_tokenA,
                                   QStringLiteral("?updateMask.fieldPaths=groups&updateMask.fieldPaths=files"
                                                  "&updateMask.fieldPaths=fshareEmail&updateMask.fieldPaths=nested.x"));
        QCOMPARE(r.status, 200);
        // A signed-in masked write answers with the whole document after the merge, which is why
        // the unnamed pikpakEmail can be checked in this answer.
        const QJsonObject fields = r.json().value(QStringLiteral("fields")).toObject();
        QCOMPARE(fields.value(QStringLiteral("groups")).toObject(), str(QStringLiteral("g2")));
        QCOMPARE(fields.value(QStringLiteral("files")).toObject(), (QJsonObject{{QStringLiteral("arrayValue"), QJsonObject()}}));
        QVERIFY(!fields.contains(QStringLiteral("fshareEmail")));
        QVERIFY(!fields.contains(QStringLiteral("ignored")));
        QCOMPARE(fields.value(QStringLiteral("pikpakEmail")).toObject(), str(QStringLiteral("p@x")));
        // The mask path nested.x names map keys only, while in the JSON each level is wrapped in
        // mapValue and fields, so reading the value takes these extra steps.
        const QJsonObject nested = fields.value(QStringLiteral("nested")).toObject().value(QStringLiteral("mapValue")).toObject()
                                       .value(QStringLiteral("fields")).toObject();
        QCOMPARE(nested.value(QStringLiteral("x")).toObject(), str(QStringLiteral("9")));
        QCOMPARE(nested.value(QStringLiteral("y")).toObject(), str(QStringLiteral("2")));
        // The stored document has to equal the answer, so the merge was really saved and not just
        // reported.
        QCOMPARE(get(path, m_tokenA).json().value(QStringLiteral("fields")).toObject(), fields);
    }

    void patchWithMaskCreatesAnAbsentDocument()
    {
        const QString path = QStringLiteral("users/%1/apps/other").arg(m_uidA);
        // Makes sure that the write below creates the document and does not merely change one.
        QCOMPARE(get(path, m_tokenA).status, 404);
        const HttpResult r = patch(path, {{QStringLiteral("a"), str(QStringLiteral("1"))}}, m_tokenA,
                                   QStringLiteral("?updateMask.fieldPaths=a"));
        QCOMPARE(r.status, 200);
        const QJsonObject answer = r.json();
        // The name is the full resource path inside the project, without the server's address; its
        // last part is the path used in the request.
        QCOMPARE(answer.value(QStringLiteral("name")).toString(),
                 QStringLiteral("projects/%1/databases/(default)/documents/%2").arg(m_server.settings().cloudProjectId, path));
        QVERIFY(answer.value(QStringLiteral("createTime")).toString().endsWith(QLatin1Char('Z')));
        // Creation is also the first update, so both times come out equal.
        QCOMPARE(answer.value(QStringLiteral("createTime")), answer.value(QStringLiteral("updateTime")));
    }

    // Each row sends one typed value and gives the form in which it must be read back, which can
    // differ: numbers, times and empty containers are brought to one normal form.
    void codec_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("stored"); // "" means: refused with 400

        QTest::newRow("null") << QByteArray(R"({"nullValue":null})") << QByteArray(R"({"nullValue":null})");
        QTest::newRow("boolean") << QByteArray(R"({"booleanValue":true})") << QByteArray(R"({"booleanValue":true})");
        QTest::newRow("integer as text") << QByteArray(R"({"integerValue":"42"})") << QByteArray(R"({"integerValue":"42"})");
        // Integers are stored as text however they were sent, so 42 comes back as "42". JSON
        // numbers read as doubles are exact only up to 2^53, while text keeps all 64 bits.
        QTest::newRow("integer as number") << QByteArray(R"({"integerValue":42})") << QByteArray(R"({"integerValue":"42"})");
        QTest::newRow("integer, not a number") << QByteArray(R"({"integerValue":"x"})") << QByteArray();
        QTest::newRow("double") << QByteArray(R"({"doubleValue":2.5})") << QByteArray(R"({"doubleValue":2.5})");
        QTest::newRow("string") << QByteArray(R"({"stringValue":"Tiếng Việt"})") << QByteArray(R"({"stringValue":"Tiếng Việt"})");
        QTest::newRow("timestamp") << QByteArray(R"({"timestampValue":"2024-05-01T10:00:00.123Z"})")
                                   << QByteArray(R"({"timestampValue":"2024-05-01T10:00:00.123Z"})");
        // Times are turned into UTC with three decimals: 12:00:00.5 at +02:00 is two hours earlier
        // in UTC, 10:00:00.500Z.
        QTest::newRow("timestamp with offset") << QByteArray(R"({"timestampValue":"2024-05-01T12:00:00.5+02:00"})")
                                               << QByteArray(R"({"timestampValue":"2024-05-01T10:00:00.500Z"})");
        QTest::newRow("timestamp, not a time") << QByteArray(R"({"timestampValue":"yesterday"})") << QByteArray();
        // An empty list comes back without its values key, so readers must take a missing key as
        // empty. The empty map further down loses its fields key in the same way.
        QTest::newRow("empty array") << QByteArray(R"({"arrayValue":{"values":[]}})") << QByteArray(R"({"arrayValue":{}})");
        QTest::newRow("array") << QByteArray(R"({"arrayValue":{"values":[{"integerValue":"1"},{"stringValue":"a"}]}})")
                               << QByteArray(R"({"arrayValue":{"values":[{"integerValue":"1"},{"stringValue":"a"}]}})");
        // An array may not directly hold another array, not even an empty one.
        QTest::newRow("nested arrays") << QByteArray(R"({"arrayValue":{"values":[{"arrayValue":{}}]}})") << QByteArray();
        QTest::newRow("empty map") << QByteArray(R"({"mapValue":{"fields":{}}})") << QByteArray(R"({"mapValue":{}})");
        QTest::newRow("map") << QByteArray(R"({"mapValue":{"fields":{"k":{"booleanValue":false}}}})")
                             << QByteArray(R"({"mapValue":{"fields":{"k":{"booleanValue":false}}}})");
        // A value must have exactly one kind; with two there is no telling which is meant, so it
        // is refused.
        QTest::newRow("two kinds") << QByteArray(R"({"stringValue":"a","integerValue":"1"})") << QByteArray();
        QTest::newRow("unknown kind") << QByteArray(R"({"textValue":"a"})") << QByteArray();
        QTest::newRow("not an object") << QByteArray(R"("plain")") << QByteArray();
    }

    void codec()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, stored);
        const QString path = QStringLiteral("users/%1/apps/codec").arg(m_uidA);
        // Put together as text so that malformed values can be sent as they are. For the null row
        // the body is {"fields":{"v":{"nullValue":null}}}.
        const QByteArray body = R"({"fields":{"v":)" + sent + "}}";
        // There is no mask, so each row replaces the document and no value from the row before can
        // be mistaken for this one.
        const HttpResult r = httpCall(m_nam, "PATCH", doc(path), body,
                                      bearer(m_tokenA) + Headers{{"Content-Type", "application/json"}});
        // Refused rows end here; the document may still hold an earlier row's value, so reading it
        // back would prove nothing.
        if (stored.isEmpty()) {
            QCOMPARE(r.status, 400);
            QCOMPARE(r.json().value(QStringLiteral("error")).toObject().value(QStringLiteral("status")).toString(),
                     QStringLiteral("INVALID_ARGUMENT"));
            return;
        }
        QCOMPARE(r.status, 200);
        // Parsed inside an object and compared as JSON values, so spacing and key order do not
        // count.
        const QJsonValue expected = QJsonDocument::fromJson(R"({"v":)" + stored + "}").object().value(QStringLiteral("v"));
        QCOMPARE(get(path, m_tokenA).json().value(QStringLiteral("fields")).toObject().value(QStringLiteral("v")), expected);
    }

    void collectionListsItsDocuments()
    {
        // B's sessions, because the next check needs a collection that nothing has written to yet.
        const QString sessions = QStringLiteral("users/%1/apps/ciravo/sessions").arg(m_uidB);
        QCOMPARE(get(sessions, m_tokenB).json(), QJsonObject()); // an empty collection answers {}
        // Written as 2, 1, 3 and expected back as 1, 2, 3, so the listing is sorted by document id
        // and not by time of writing.
        for (const QString &device : {QStringLiteral("dev-2"), QStringLiteral("dev-1"), QStringLiteral("dev-3")}) {
            QCOMPARE(patch(sessions + QLatin1Char('/') + device,
                           {{QStringLiteral("appLabel"), str(QStringLiteral("Ciravo Desktop"))},
                            {QStringLiteral("updatedAt"), QJsonObject{{QStringLiteral("timestampValue"),
                                                                        QStringLiteral("2024-01-01T00:00:00.000Z")}}}},
                           m_tokenB).status,
                     200);
        }
        // A document further down, below dev-1. The listing must still show 3, since a collection
        // holds only its direct documents.
        patch(sessions + QStringLiteral("/dev-1/deeper/x"), {{QStringLiteral("a"), str(QStringLiteral("1"))}}, m_tokenB);
        const QJsonArray documents = get(sessions, m_tokenB).json().value(QStringLiteral("documents")).toArray();
        QCOMPARE(documents.size(), 3);
        QStringList names;
        for (const QJsonValue &d : documents) {
            const QJsonObject o = d.toObject();
            // The name is a full resource path; its last segment is the document id.
            names << o.value(QStringLiteral("name")).toString().section(QLatin1Char('/'), -1);
            QVERIFY(o.contains(QStringLiteral("createTime")) && o.contains(QStringLiteral("updateTime")));
            QCOMPARE(o.value(QStringLiteral("fields")).toObject().value(QStringLiteral("appLabel")).toObject(),
                     str(QStringLiteral("Ciravo Desktop")));
        }
        QCOMPARE(names, (QStringList{QStringLiteral("dev-1"), QStringLiteral("dev-2"), QStringLiteral("dev-3")}));
    }

    void deleteRemovesTheDocument()
    {
        // No other test uses this path, so the document is gone afterwards only if the delete
        // worked.
        const QString path = QStringLiteral("users/%1/apps/gone").arg(m_uidA);
        QCOMPARE(patch(path, {{QStringLiteral("a"), str(QStringLiteral("1"))}}, m_tokenA).status, 200);
        QCOMPARE(remove(path, m_tokenA).status, 200);
        const HttpResult r = get(path, m_tokenA);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.json().value(QStringLiteral("error")).toObject().value(QStringLiteral("status")).toString(),
                 QStringLiteral("NOT_FOUND"));
        QCOMPARE(remove(path, m_tokenA).status, 200); // deleting nothing is not an error
    }

    void documentsOverOneMebibyteAreRefused()
    {
        const QString path = QStringLiteral("users/%1/apps/big").arg(m_uidA);
        // One million single-byte characters stay below the limit of 1,048,576 bytes (1024 *
        // 1024), so this write is kept and serves as the state to compare with later.
        QCOMPARE(patch(path, {{QStringLiteral("a"), str(QString(1000000, QLatin1Char('x')))}}, m_tokenA).status, 200);
        // The text alone is exactly 1,048,576 bytes, so whatever else counts towards the
        // document's size puts it over the limit.
        const HttpResult r = patch(path, {{QStringLiteral("a"), str(QString(1048576, QLatin1Char('x')))}}, m_tokenA);
        QCOMPARE(r.status, 400);
        const QJsonObject error = r.json().value(QStringLiteral("error")).toObject();
        QCOMPARE(error.value(QStringLiteral("status")).toString(), QStringLiteral("INVALID_ARGUMENT"));
        // The wording is part of what is checked, with the limit written with commas; on failure
        // the message actually received is printed.
        QVERIFY2(error.value(QStringLiteral("message")).toString().contains(
                     QLatin1String("exceeds the maximum allowed size of 1,048,576 bytes")),
                 qPrintable(error.value(QStringLiteral("message")).toString()));
        // The refused write changed nothing.
        QCOMPARE(get(path, m_tokenA).json().value(QStringLiteral("fields")).toObject().value(QStringLiteral("a"))
                     .toObject().value(QStringLiteral("stringValue")).toString().size(),
                 1000000);
    }

    void loginCodeDocuments()
    {
        const QString path = QStringLiteral("loginCodes/AB2C");
        const QJsonObject fields{{QStringLiteral("uid"), str(m_uidA)},
                                 {QStringLiteral("used"), QJsonObject{{QStringLiteral("booleanValue"), false}}}};
        // The same fields are sent twice, first signed out and then as A, so only the missing
        // account explains the refusal.
        QCOMPARE(patch(path, fields, QString()).status, 403);
        QCOMPARE(patch(path, fields, m_tokenA).status, 200);
        QCOMPARE(get(path).status, 200);
        const QJsonObject used{{QStringLiteral("used"), QJsonObject{{QStringLiteral("booleanValue"), true}}}};
        // A signed-out caller may write nothing but the used field. This mask names uid, which the
        // body lacks, so by the usual mask rule accepting it would delete uid.
        QCOMPARE(patch(path, used, QString(), QStringLiteral("?updateMask.fieldPaths=uid")).status, 403);
        QCOMPARE(patch(path, used, QString(), QStringLiteral("?updateMask.fieldPaths=used")).status, 200);
        const QJsonObject after = get(path).json().value(QStringLiteral("fields")).toObject();
        QCOMPARE(after.value(QStringLiteral("used")).toObject().value(QStringLiteral("booleanValue")), QJsonValue(true));
        // Marking the code left its owner in place, so whoever reads it next still learns which
        // account it belongs to.
        QCOMPARE(after.value(QStringLiteral("uid")).toObject(), str(m_uidA));
        // Deleting a code needs no account either; the 404 that follows shows it is really gone.
        QCOMPARE(remove(path).status, 200);
        QCOMPARE(get(path).status, 404);
    }

    // A code is created by a signed-in device for itself and only where no live code is (so nobody
    // can replace a code another device shows); marking it used cannot unmark it; and one client
    // cannot read codes fast enough to try them all.
    void loginCodeRules()
    {
        // Builds an unused code that expires the given number of seconds from now; a negative
        // number gives one that has already expired. The time is taken in UTC and written with
        // milliseconds, a form that the codec test shows is accepted.
        auto code = [this](const QString &uid, int expiresInSeconds) {
            return QJsonObject{{QStringLiteral("uid"), str(uid)},
                               {QStringLiteral("expiresAt"), QJsonObject{{QStringLiteral("timestampValue"),
                                   QDateTime::currentDateTimeUtc().addSecs(expiresInSeconds).toString(Qt::ISODateWithMs)}}},
                               {QStringLiteral("used"), QJsonObject{{QStringLiteral("booleanValue"), false}}}};
        };
        const QString live = QStringLiteral("loginCodes/LV2C");
        QCOMPARE(patch(live, code(m_uidA, 300), m_tokenA).status, 200);
        QCOMPARE(patch(live, code(m_uidB, 300), m_tokenB).status, 403); // another's live code
        QCOMPARE(patch(live, code(m_uidA, 300), m_tokenA).status, 403); // even one's own
        // NW2C was never created, so no live code is in the way: the refusal comes from the uid
        // not being that of the token's owner.
        QCOMPARE(patch(QStringLiteral("loginCodes/NW2C"), code(m_uidA, 300), m_tokenB).status, 403); // in another's name
        // Now the uid does belong to the caller, and what sets this apart from an accepted
        // creation is the mask; a code has to be created whole.
        QCOMPARE(patch(QStringLiteral("loginCodes/NW2C"), code(m_uidB, 300), m_tokenB, QStringLiteral("?updateMask.fieldPaths=uid")).status, 403);
        const QJsonObject unused{{QStringLiteral("used"), QJsonObject{{QStringLiteral("booleanValue"), false}}}};
        const QJsonObject used{{QStringLiteral("used"), QJsonObject{{QStringLiteral("booleanValue"), true}}}};
        // Refused even though the code is still unused: writing false is never accepted here,
        // whether or not it would change anything.
        QCOMPARE(patch(live, unused, QString(), QStringLiteral("?updateMask.fieldPaths=used")).status, 403);
        QCOMPARE(patch(live, used, QString(), QStringLiteral("?updateMask.fieldPaths=used")).status, 200);
        // Once a code is marked, even its owner cannot make it usable again.
        QCOMPARE(patch(live, unused, m_tokenA, QStringLiteral("?updateMask.fieldPaths=used")).status, 403);

        const QString old = QStringLiteral("loginCodes/EX2C");
        // Expired one second ago at the moment it is written. Storing it is allowed, and that lets
        // the next line replace it without waiting.
        QCOMPARE(patch(old, code(m_uidA, -1), m_tokenA).status, 200);
        QCOMPARE(patch(old, code(m_uidB, 300), m_tokenB).status, 200); // an expired code may be replaced
        QCOMPARE(remove(live).status, 200);
        QCOMPARE(remove(old).status, 200);

        int reads = 0;
        int refusedAt = 0;
        // Gives up after 3 * 120 = 360 reads; refusedAt is then still 0 and the check below fails.
        while (refusedAt == 0 && reads < 3 * kCodeRequestsPerMinute) {
            ++reads;
            // Cycles through ten absent codes, QQ0 to QQ9. Each is read at most 36 times in 360,
            // so a limit counted per code would never be reached; it has to count the client's
            // requests together.
            const int status = get(QStringLiteral("loginCodes/QQ%1").arg(reads % 10)).status;
            if (status == 429)
                refusedAt = reads;
            else
                QCOMPARE(status, 404);
        }
        // The minute can turn over during the loop, letting 120 reads pass before and 120 after
        // it, so the refusal may come as late as read 241. There is no tighter lower bound because
        // earlier requests for codes may already have used part of the quota.
        QVERIFY2(refusedAt > 0 && refusedAt <= 2 * kCodeRequestsPerMinute + 1, qPrintable(QString::number(refusedAt)));
        QVERIFY2(m_server.restart(), qPrintable(m_server.errorString())); // a fresh quota for the tests after
    }

    // Marking a code used needs no account, so its answer holds what was written alone, never the
    // code's tokens; and every method on code documents counts against the limit, not reads alone.
    void loginCodeWritesTellNothingAndAreLimited()
    {
        const QString path = QStringLiteral("loginCodes/TK2C");
        const QJsonObject fields{{QStringLiteral("uid"), str(m_uidA)},
                                 {QStringLiteral("idToken"), str(QStringLiteral("secret-id-token"))},
                                 {QStringLiteral("refreshToken"), str(QStringLiteral("secret-refresh-token"))},
                                 {QStringLiteral("used"), QJsonObject{{QStringLiteral("booleanValue"), false}}}};
        QCOMPARE(patch(path, fields, m_tokenA).status, 200);
        const QJsonObject used{{QStringLiteral("used"), QJsonObject{{QStringLiteral("booleanValue"), true}}}};
        // Sent without a token, the way a device that has no account yet would mark the code.
        const HttpResult marked = patch(path, used, QString(), QStringLiteral("?updateMask.fieldPaths=used"));
        QCOMPARE(marked.status, 200);
        // Unlike the signed-in masked write in patchWithMaskChangesOnlyTheNamedFields, this answer
        // must not hold the rest of the document.
        QCOMPARE(marked.json().value(QStringLiteral("fields")).toObject(), used);
        // Searches the raw body as well, so the tokens cannot slip out in some part of the answer
        // other than fields.
        QVERIFY2(!marked.body.contains("secret-"), marked.body.constData());
        QCOMPARE(get(path).json().value(QStringLiteral("fields")).toObject().value(QStringLiteral("idToken")).toObject(),
                 str(QStringLiteral("secret-id-token"))); // the document itself keeps them
        QCOMPARE(remove(path).status, 200);

        int requests = 0;
        int refusedAt = 0;
        while (refusedAt == 0 && requests < 3 * kCodeRequestsPerMinute) {
            ++requests;
            const QString other = QStringLiteral("loginCodes/DL%1").arg(requests % 10);
            // Odd requests delete and even ones mark, so DL1 is deleted, DL2 marked and so on.
            // Deleting an absent code answers 200 and marking one signed out answers 403, hence
            // the two statuses let through below.
            const int status = requests % 2 ? remove(other).status
                                            : patch(other, used, QString(), QStringLiteral("?updateMask.fieldPaths=used")).status;
            if (status == 429)
                refusedAt = requests;
            else
                QVERIFY2(status == 200 || status == 403, qPrintable(QString::number(status)));
        }
        // The same bound as in loginCodeRules: at most two full minutes' worth of requests plus
        // the one refused.
        QVERIFY2(refusedAt > 0 && refusedAt <= 2 * kCodeRequestsPerMinute + 1, qPrintable(QString::number(refusedAt)));
        QVERIFY2(m_server.restart(), qPrintable(m_server.errorString())); // a fresh quota for the tests after
    }

    void documentsSurviveARestart()
    {
        const QString path = QStringLiteral("users/%1/apps/ciravo").arg(m_uidB);
        // Written without a mask, so the document holds just this field when the server goes down.
        QCOMPARE(patch(path, {{QStringLiteral("kept"), str(QStringLiteral("yes"))}}, m_tokenB).status, 200);
        QVERIFY2(m_server.restart(), qPrintable(m_server.errorString()));
        const HttpResult r = get(path, m_tokenB); // the token is still good: the signing secret persisted too
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("fields")).toObject().value(QStringLiteral("kept")).toObject(),
                 str(QStringLiteral("yes")));
    }

    void demoUsersCloudDocumentIsSeeded()
    {
        // A second server with the default options, run beside m_server, so its demo data and its
        // restart do not touch the other tests.
        DevServerProcess demo;
        QVERIFY2(demo.start(), qPrintable(demo.errorString()));
        // Called again after each change instead of reusing one account, which also shows that the
        // demo password still works after the restart.
        const auto signIn = [&] {
            return httpJson(m_nam, "POST",
                            demo.url(QStringLiteral("/identity/v1/accounts:signInWithPassword?key=") + demo.settings().identityApiKey),
                            {{QStringLiteral("email"), QStringLiteral("demo@ciravo.test")},
                             {QStringLiteral("password"), QStringLiteral("demo-pass-123")}})
                .json();
        };
        // Builds the address from the demo server's own settings, since doc() and get() always
        // talk to m_server.
        const auto appDocument = [&](const QJsonObject &account) {
            return httpCall(m_nam, "GET",
                            QUrl(demo.settings().documentsUrlPrefix() + QStringLiteral("users/")
                                 + account.value(QStringLiteral("localId")).toString() + QStringLiteral("/apps/ciravo")),
                            {}, bearer(account.value(QStringLiteral("idToken")).toString()))
                .json()
                .value(QStringLiteral("fields"))
                .toObject();
        };
        QJsonObject fields = appDocument(signIn());
        QCOMPARE(fields.value(QStringLiteral("fshareEmail")).toObject(), str(QStringLiteral("vip@ciravo.test")));
        QCOMPARE(fields.value(QStringLiteral("pikpakEmail")).toObject(), str(QStringLiteral("pikpak@ciravo.test")));
        QVERIFY(!fields.contains(QStringLiteral("webdavServerUrl"))); // no WebDAV server named for this run

        // The program's writes survive a restart; the per-run address is brought up to date.
        const QJsonObject account = signIn();
        // The mask names files alone, so the seeded fields stay as they were and only this one
        // becomes the user's own.
        QCOMPARE(httpJson(m_nam, "PATCH",
                          QUrl(demo.settings().documentsUrlPrefix() + QStringLiteral("users/")
                               + account.value(QStringLiteral("localId")).toString()
                               + QStringLiteral("/apps/ciravo?updateMask.fieldPaths=files")),
                          {{QStringLiteral("fields"), QJsonObject{{QStringLiteral("files"), str(QStringLiteral("mine"))}}}},
                          bearer(account.value(QStringLiteral("idToken")).toString())).status,
                 200);
        // The new run is given an address that the first one did not have.
        QVERIFY(demo.restart(DevServerProcess::Options{true, {}, {QStringLiteral("--webdav-url"), QStringLiteral("http://127.0.0.1:9/dav")}}));
        fields = appDocument(signIn());
        // Seeding at the second start must not write over what the user has stored, yet has to add
        // the address that came with this run.
        QCOMPARE(fields.value(QStringLiteral("files")).toObject(), str(QStringLiteral("mine")));
        QCOMPARE(fields.value(QStringLiteral("webdavServerUrl")).toObject(), str(QStringLiteral("http://127.0.0.1:9/dav")));
    }

    void wrongProjectOrOddPaths()
    {
        // Written out by hand because doc() always puts in the configured project. The token is
        // valid, so the 404 is about the project's name.
        QCOMPARE(httpCall(m_nam, "GET", m_server.url(QStringLiteral("/firestore/v1/projects/other/databases/(default)/documents/users/x")),
                          {}, bearer(m_tokenA)).status,
                 404);
        // Three segments name a collection, while a document has an even number, such as
        // users/{uid}/apps/x. The body {} is valid JSON, so it is the path that is refused.
        QCOMPARE(httpCall(m_nam, "PATCH", doc(QStringLiteral("users/%1/apps").arg(m_uidA)), "{}", bearer(m_tokenA)).status, 400);
        // Here the path is a proper document and the body is broken JSON, which has to give 400 as
        // well.
        QCOMPARE(httpCall(m_nam, "PATCH", doc(QStringLiteral("users/%1/apps/x").arg(m_uidA)), "{oops", bearer(m_tokenA)).status, 400);
    }
};

// No GUI is needed, only an event loop for the network. The moc include has to follow because the
// Q_OBJECT class lives in this source.
QTEST_GUILESS_MAIN(DocumentsTest)
#include "DocumentsTest.moc"
