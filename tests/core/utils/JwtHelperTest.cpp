/*
 * Checks how claims are read from a JWT: payload() decodes the middle part, isExpired() compares
 * its "exp" with a given time, and uid() picks the user's identifier. The helper token() wraps
 * payload bytes in a three-part token, so most rows need only list JSON. A token whose payload
 * cannot be read has no claims and no uid, and counts as expired. The time is passed in as kNow,
 * which keeps the results independent of the clock.
 */
#include "core/utils/JwtHelper.h"

#include <QJsonDocument>
#include <QTest>

namespace {

QString segment(const QByteArray &bytes)
{
    // JWT parts use the URL alphabet and drop the "=" padding, so both options are needed. The
    // encoded bytes are ASCII, which fromLatin1 keeps unchanged.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A token with the given payload text (the header and signature do not matter here).
QString token(const QByteArray &payloadJson)
{
    return segment(R"({"alg":"RS256","typ":"JWT"})") + '.' + segment(payloadJson) + QStringLiteral(".c2ln");
}

// The "exp" values in expiry_data() are set around this second, so they must change together with
// it.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

} // namespace

class JwtHelperTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void payloadDecodesBase64UrlOfEveryPaddingLength_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Payload lengths chosen so that the encoded part ends on each of the three valid remainders.
        QTest::newRow("len%4==0") << QByteArray(R"({"a":"b"})");
        // The rows hold 9, 10 and 11 bytes, which encode to 12, 14 and 15 characters.
        QTest::newRow("len%4==2") << QByteArray(R"({"a":"bc"})");
        QTest::newRow("len%4==3") << QByteArray(R"({"a":"bcd"})");
        // Bytes whose base64 holds '+' and '/', which base64url writes as '-' and '_'.
        QTest::newRow("url alphabet") << QByteArray("{\"n\":\"\xc3\xbf\xef\xbf\xbe?>\"}");
    }
    void payloadDecodesBase64UrlOfEveryPaddingLength()
    {
        QFETCH(QByteArray, json);
        const auto claims = JwtHelper::payload(token(json));
        QVERIFY(claims);
        // Both sides go through QJsonDocument, so spacing and key order cannot cause a difference.
        QCOMPARE(QJsonDocument(*claims).toJson(QJsonDocument::Compact), QJsonDocument::fromJson(json).toJson(QJsonDocument::Compact));
    }

    void unreadableTokensHaveNoPayloadAndCountAsExpired_data()
    {
        QTest::addColumn<QString>("token");
        // A header that decodes well, so a row fails only for its payload or its number of parts.
        const QString header = segment("{}");
        // The payload is readable here and in the next row; the number of parts alone rules the
        // token out.
        QTest::newRow("two parts") << header + '.' + segment(R"({"exp":1})");
        QTest::newRow("four parts") << token(R"({"exp":1})") + QStringLiteral(".x");
        QTest::newRow("empty") << QString();
        // 13 is 4 * 3 + 1, and one left-over character carries 6 bits, too few for a byte.
        QTest::newRow("length 4n+1") << header + QStringLiteral(".eyJhIjoxfQxyz.sig"); // 13 characters
        QTest::newRow("not base64") << header + QStringLiteral(".e*J!.sig");
        QTest::newRow("not JSON") << header + '.' + segment("hello") + QStringLiteral(".sig");
        // This is valid JSON, but claims must form an object.
        QTest::newRow("JSON array") << header + '.' + segment("[1,2]") + QStringLiteral(".sig");
        // The bytes 0xff and 0xfe never occur in UTF-8.
        QTest::newRow("not UTF-8") << header + '.' + segment("{\"a\":\"\xff\xfe\"}") + QStringLiteral(".sig");
    }
    void unreadableTokensHaveNoPayloadAndCountAsExpired()
    {
        QFETCH(QString, token);
        QVERIFY(!JwtHelper::payload(token));
        QVERIFY(JwtHelper::isExpired(token, kNow));
        QVERIFY(!JwtHelper::uid(token));
    }

    void expiry_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expired");
        // A missing "exp" means no expiry, while one that is present but unusable, as in the later
        // rows, counts as expired.
        QTest::newRow("no exp never expires") << QByteArray(R"({"sub":"u"})") << false;
        QTest::newRow("exp in the future") << QByteArray(R"({"exp":1700000060})") << false;
        QTest::newRow("exp is now: not after it") << QByteArray(R"({"exp":1700000000})") << false;
        QTest::newRow("exp one second ago") << QByteArray(R"({"exp":1699999999})") << true;
        // 1800000000 lies after kNow, so only the type of the claim makes this token expired. The
        // fractional row below works the same way.
        QTest::newRow("exp as a string") << QByteArray(R"({"exp":"1800000000"})") << true;
        QTest::newRow("exp fractional") << QByteArray(R"({"exp":1800000000.5})") << true;
        QTest::newRow("exp null") << QByteArray(R"({"exp":null})") << true;
        QTest::newRow("exp object") << QByteArray(R"({"exp":{}})") << true;
        // Far beyond the range of a 64-bit integer, so it is treated as unusable and not as a
        // distant future.
        QTest::newRow("exp huge") << QByteArray(R"({"exp":1e300})") << true;
    }
    void expiry()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, expired);
        QCOMPARE(JwtHelper::isExpired(token(json), kNow), expired);
    }

    void uidPrefersUserIdThenSub_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("uid");
        QTest::newRow("user_id") << QByteArray(R"({"user_id":"u1","sub":"s1"})") << QStringLiteral("u1");
        QTest::newRow("sub") << QByteArray(R"({"sub":"s1"})") << QStringLiteral("s1");
        // A "user_id" of the wrong type is passed over and "sub" is used, as if it were absent.
        QTest::newRow("user_id not a string") << QByteArray(R"({"user_id":7,"sub":"s1"})") << QStringLiteral("s1");
        QTest::newRow("neither") << QByteArray(R"({"name":"x"})") << QString();
    }
    void uidPrefersUserIdThenSub()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, uid);
        const auto found = JwtHelper::uid(token(json));
        QCOMPARE(found.value_or(QString()), uid);
        // value_or() above makes no uid and an empty uid look alike; this check tells them apart,
        // so the "neither" row must give an empty optional.
        QCOMPARE(found.has_value(), !uid.isEmpty());
    }
};

QTEST_GUILESS_MAIN(JwtHelperTest)
#include "JwtHelperTest.moc"
