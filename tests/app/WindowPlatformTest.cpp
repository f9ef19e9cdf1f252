#include "app/platform/WindowPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class WindowPlatformTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The desktop entry makes the program the handler of ciravo: links, quoting its path.
    void desktopEntryRegistersTheScheme()
    {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        QString error;
        QVERIFY2(WindowPlatform::registerUrlScheme("/opt/my \"apps\"/ciravo", &error), qPrintable(error));
        QFile entry(home.filePath("data/applications/ciravo.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray text = entry.readAll();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("MimeType=x-scheme-handler/ciravo;\n"));
        QVERIFY(text.contains("Exec=\"/opt/my \\\"apps\\\"/ciravo\" %u\n"));
        // A second registration for the same program leaves the file as it is.
        const QDateTime written = QFileInfo(entry).lastModified();
        QVERIFY(WindowPlatform::registerUrlScheme("/opt/my \"apps\"/ciravo", &error));
        QCOMPARE(QFileInfo(entry).lastModified(), written);
    }
};

QTEST_GUILESS_MAIN(WindowPlatformTest)
#include "WindowPlatformTest.moc"
