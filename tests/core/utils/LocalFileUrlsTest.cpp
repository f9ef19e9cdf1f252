#include "core/utils/LocalFileUrls.h"

#include <QTest>

// "file:" addresses as the system's file dialogs give them, read as this system's local paths: the
// Windows shapes run everywhere, with the answer each system gives.
class LocalFileUrlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsLocalPaths_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("path");
#ifdef Q_OS_WIN
        const QString drive;
#else
        const QString drive = QStringLiteral("/"); // elsewhere "/C:" is a folder like any other
#endif
        QTest::newRow("drive letter") << QStringLiteral("file:///C:/x.mkv") << drive + QStringLiteral("C:/x.mkv");
        QTest::newRow("drive letter, escaped letters")
            << QStringLiteral("file:///D:/Phim/T%C3%AAn%20phim%20(2021).mkv")
            << drive + QStringLiteral("D:/Phim/Tên phim (2021).mkv");
        QTest::newRow("lower-case drive") << QStringLiteral("file:///e:/Videos/a.mp4") << drive + QStringLiteral("e:/Videos/a.mp4");
        QTest::newRow("network share") << QStringLiteral("file://nas/Films/Harbor%20Lights.mkv")
                                       << QStringLiteral("//nas/Films/Harbor Lights.mkv");
        QTest::newRow("escaped hash and percent") << QStringLiteral("file:///home/u/%23100%25.mkv")
                                                  << QStringLiteral("/home/u/#100%.mkv");
        QTest::newRow("upper-case scheme") << QStringLiteral("FILE:///home/u/a.mkv") << QStringLiteral("/home/u/a.mkv");
        QTest::newRow("a path already") << QStringLiteral("/home/u/a.mkv") << QStringLiteral("/home/u/a.mkv");
        QTest::newRow("a Windows path already") << QStringLiteral("C:\\Films\\a.mkv") << QStringLiteral("C:\\Films\\a.mkv");
        QTest::newRow("another scheme") << QStringLiteral("https://cdn.example.com/a.mkv")
                                        << QStringLiteral("https://cdn.example.com/a.mkv");
    }
    void readsLocalPaths()
    {
        QFETCH(QString, url);
        QFETCH(QString, path);
        QCOMPARE(LocalFileUrls::localPathOf(url), path);
    }
};

QTEST_GUILESS_MAIN(LocalFileUrlsTest)
#include "LocalFileUrlsTest.moc"
