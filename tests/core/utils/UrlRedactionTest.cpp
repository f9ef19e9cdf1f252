#include "core/utils/UrlRedaction.h"

#include <QRandomGenerator>
#include <QTest>

class UrlRedactionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlySchemeAndHostRemain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("slash in the password") << "open https://u:pa/ss@nas.local/x" << "open https://nas.local/…";
        QTest::newRow("at sign in the password") << "open https://u:p@ss@nas.local/x" << "open https://nas.local/…";
        QTest::newRow("question mark in the password") << "https://u:p?w@nas.local:5005" << "https://nas.local:5005/…";
        QTest::newRow("webdav scheme") << "PROPFIND webdav://me:SECRET@nas/M" << "PROPFIND webdav://nas/…";
        QTest::newRow("ftp with a query") << "ftp://h.example/a?token=SECRET" << "ftp://h.example/…";
        QTest::newRow("custom scheme with a token") << "ciravo://login?code=SECRET" << "ciravo://login/…";
        QTest::newRow("fragment") << "https://h.example#access_token=SECRET" << "https://h.example/…";
        QTest::newRow("backslash path") << "http://h.example\\SECRET" << "http://h.example/…";
        QTest::newRow("two addresses") << "a http://x/1?SECRET b https://y/2 c" << "a http://x/… b https://y/… c";
        QTest::newRow("no address") << "plain text: no://" << "plain text: no:///…";
    }
    void onlySchemeAndHostRemain()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(redactUrls(text), logged);
    }

    // Whatever the user info, path and query hold, none of it survives.
    void noUserInfoPathOrQuerySurvives()
    {
        QRandomGenerator random(1234);
        const QString alphabet = QStringLiteral("abcXYZ019:/?#@&=%.+-_~!$'()*,;[]\\");
        auto noise = [&](int n) {
            QString s;
            for (int i = 0; i < n; ++i)
                s += alphabet.at(random.bounded(alphabet.size()));
            return s;
        };
        for (int i = 0; i < 2000; ++i) {
            const QString user = QStringLiteral("USR") + noise(random.bounded(12));
            const QString rest = QStringLiteral("QRY") + noise(random.bounded(30));
            const QString text = QStringLiteral("x https://") + user + QStringLiteral("@host.example/") + rest + QStringLiteral(" y");
            const QString logged = redactUrls(text);
            QVERIFY2(!logged.contains(QStringLiteral("USR")) && !logged.contains(QStringLiteral("QRY")), qPrintable(logged));
        }
    }
};

QTEST_GUILESS_MAIN(UrlRedactionTest)
#include "UrlRedactionTest.moc"
