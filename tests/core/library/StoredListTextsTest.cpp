// The texts of a stored list's elements, as the move from the preferences file and its checks
// read them: a value that is no list is one element and is never lost; a missing one has none.

#include "core/library/StoredListTexts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

class StoredListTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void elementTexts_data()
    {
        QTest::addColumn<QJsonValue>("list");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QStringList{};
        QTest::newRow("empty list") << QJsonValue(QJsonArray{}) << QStringList{};
        QTest::newRow("record texts and others")
            << QJsonValue(QJsonArray{QStringLiteral("{\"id\":\"a\"}"), 5, QJsonValue::Null, QJsonObject{{"id", "b"}}, true})
            << QStringList{QStringLiteral("{\"id\":\"a\"}"), QStringLiteral("5"), QStringLiteral("null"),
                           QStringLiteral("{\"id\":\"b\"}"), QStringLiteral("true")};
        QTest::newRow("a number, no list") << QJsonValue(5) << QStringList{QStringLiteral("5")};
        QTest::newRow("a string, no list") << QJsonValue(QStringLiteral("[not json")) << QStringList{QStringLiteral("[not json")};
        QTest::newRow("null, no list") << QJsonValue(QJsonValue::Null) << QStringList{QStringLiteral("null")};
        QTest::newRow("an object, no list") << QJsonValue(QJsonObject{{"id", "c"}}) << QStringList{QStringLiteral("{\"id\":\"c\"}")};
    }
    void elementTexts()
    {
        QFETCH(QJsonValue, list);
        QFETCH(QStringList, texts);
        QCOMPARE(StoredListTexts::elementTexts(list), texts);
    }
};

QTEST_GUILESS_MAIN(StoredListTextsTest)
#include "StoredListTextsTest.moc"
