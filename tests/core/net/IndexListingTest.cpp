// Reading index-server folder pages: the three answer shapes and the next-page token.

#include "core/net/IndexListing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Feeds answer bodies to IndexPage::fromBody and checks the item names and the next-page token it
// reads out. pageShapes_data lists bodies with the expected result, and pageShapes parses each
// one, reduces its items to names and compares. parse puts the text in a list and takes the first
// element, so a bare string, null or list is read the same way as an object. Empty text stands for
// an answer that is not JSON and becomes Undefined.
QJsonValue parse(const QByteArray &text)
{
    if (text.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]");
    return document.array().at(0);
}

// An item without a name adds an empty string instead of being skipped, so the count still shows.
QStringList namesOf(const QJsonArray &items)
{
    QStringList names;
    for (const QJsonValue &item : items)
        names << item.toObject().value("name").toString();
    return names;
}

} // namespace

class IndexListingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("token"); // "-" for none

        QTest::newRow("folder value with next link")
            << QByteArray(R"({"folder":{"value":[{"name":"a"},{"name":"b"}],"@odata.nextLink":"http:\/\/127.0.0.1:9/api?path=%2FA&$skiptoken=eyJvIjoyMH0"}})")
            << QStringList{"a", "b"} << "eyJvIjoyMH0";
        // The parameter name is encoded too, %24 being the dollar sign. The value a%2Bb%3D%3D must
        // come out as a+b==, with the plus kept and not read as a space.
        QTest::newRow("percent-encoded token") << QByteArray(R"({"folder":{"value":[],"@odata.nextLink":"http:\/\/h/api?%24skiptoken=a%2Bb%3D%3D"}})")
                                               << QStringList{} << "a+b==";
        QTest::newRow("next link without token") << QByteArray(R"({"folder":{"value":[{"name":"a"}],"@odata.nextLink":"http:\/\/h/api?path=%2F"}})")
                                                 << QStringList{"a"} << "-";
        QTest::newRow("empty token") << QByteArray(R"({"folder":{"value":[{"name":"a"}],"@odata.nextLink":"http:\/\/h/api?$skiptoken="}})")
                                     << QStringList{"a"} << "-";
        QTest::newRow("next link not text") << QByteArray(R"({"folder":{"value":[{"name":"a"}],"@odata.nextLink":5}})")
                                            << QStringList{"a"} << "-";
        // Port 99999 is above the limit of 65535, so the address is invalid and its token must not
        // be used, though it is there in the text.
        QTest::newRow("next link that is no address") << QByteArray(R"({"folder":{"value":[],"@odata.nextLink":"http:\/\/h:99999\/api?$skiptoken=T"}})")
                                                      << QStringList{} << "-";
        QTest::newRow("files list") << QByteArray(R"({"files":[{"name":"f"}]})") << QStringList{"f"} << "-";
        // Items and token may come from different places: the names from files, the token still
        // from folder.
        QTest::newRow("files when folder value is empty")
            << QByteArray(R"({"folder":{"value":[],"@odata.nextLink":"http:\/\/h/api?$skiptoken=T"},"files":[{"name":"f"}]})")
            << QStringList{"f"} << "T";
        QTest::newRow("folder value wins over files")
            << QByteArray(R"({"folder":{"value":[{"name":"v"}]},"files":[{"name":"f"}]})") << QStringList{"v"} << "-";
        // A list under folder is not read as a bare list; that shape counts only at the top level.
        QTest::newRow("folder that is not an object") << QByteArray(R"({"folder":[{"name":"x"}]})") << QStringList{} << "-";
        QTest::newRow("bare list") << QByteArray(R"([{"name":"x"},{"name":"y"}])") << QStringList{"x", "y"} << "-";
        QTest::newRow("string") << QByteArray(R"("hello")") << QStringList{} << "-";
        QTest::newRow("null") << QByteArray("null") << QStringList{} << "-";
        QTest::newRow("not JSON") << QByteArray() << QStringList{} << "-";
    }
    void pageShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, names);
        QFETCH(QString, token);
        const IndexPage page = IndexPage::fromBody(parse(body));
        QCOMPARE(namesOf(page.items), names);
        // The dash maps to no token at all, which keeps that apart from an empty token.
        QCOMPARE(page.nextSkipToken, token == "-" ? std::nullopt : std::optional<QString>(token));
    }
};

QTEST_GUILESS_MAIN(IndexListingTest)
#include "IndexListingTest.moc"
