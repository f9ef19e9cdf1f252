#include "TestPaths.h"
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Starts the real program and looks at what it shows and prints.
class ProgramSmokeTest : public QObject {
    Q_OBJECT

    static QString program() { return QStringLiteral(CIRAVO_BIN_DIR "/ciravo"); }

    // Settings that send the program's network requests to a closed port of 127.0.0.1: the
    // device check fails at once and lets the program in, and nothing leaves the machine.
    static QString offlineConfig(const QTemporaryDir &dir)
    {
        const QString path = dir.filePath("offline.json");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QJsonObject overlay;
        for (const char *key : {"backendBaseUrl", "identityBaseUrl", "secureTokenBaseUrl", "documentDbBaseUrl"})
            overlay.insert(QLatin1String(key), QStringLiteral("http://127.0.0.1:1"));
        file.write(QJsonDocument(overlay).toJson());
        return path;
    }

    static QByteArray run(const QStringList &args, int *exitCode)
    {
        QProcess p;
        p.start(program(), args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
        }
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return p.readAllStandardOutput();
    }

private Q_SLOTS:
    void versionAndHelp()
    {
        int code = 0;
        QVERIFY(run({"--version"}, &code).startsWith("ciravo " CIRAVO_VERSION));
        QCOMPARE(code, 0);
        const QByteArray help = run({"--help"}, &code);
        QCOMPARE(code, 0);
        QVERIFY(help.contains("--screenshot FILE"));
        QVERIFY(help.contains("--data-dir DIR"));
        run({"--no-such-option"}, &code);
        QCOMPARE(code, 2);
    }

    void badConfigIsRefused()
    {
        QTemporaryDir dir;
        QFile config(dir.filePath("c.json"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("{\"backendBaseUrl\": 5}");
        config.close();
        int code = 0;
        run({"--data-dir", dir.path(), "--config", config.fileName(), "--screenshot", dir.filePath("s.png")}, &code);
        QCOMPARE(code, 2);
        QVERIFY(!QFile::exists(dir.filePath("s.png")));
    }

    // The first frame of the window: the expected size, and real content (not one flat colour).
    void screenshotOfFirstFrame()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath("first.png");
        int code = 0;
        const QByteArray out = run({"--data-dir", dir.path(), "--config", offlineConfig(dir), "--screenshot", png}, &code);
        QCOMPARE(code, 0);
        bool ok = false;
        const qint64 ms = out.trimmed().toLongLong(&ok);
        QVERIFY2(ok && ms > 0, out.constData());

        const QImage image(png);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(1200, 760));
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 8, "the window is blank");
        // Dark at every start: the page background, and the title bar's light name. (The logo is
        // decoded beside the interface thread and may come a frame later; the window wrapper's
        // tests check that it shows.)
        QCOMPARE(QColor(image.pixel(600, 500)), QColor("#100D0D"));
        bool nameSeen = false;
        for (int y = 0; y < 32 && !nameSeen; ++y)
            for (int x = 40; x < 140 && !nameSeen; ++x)
                nameSeen = QColor(image.pixel(x, y)).lightness() > 200;
        QVERIFY2(nameSeen, "no name in the title bar");
    }
};

QTEST_GUILESS_MAIN(ProgramSmokeTest)
#include "ProgramSmokeTest.moc"
