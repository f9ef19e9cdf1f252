/*
 * Checks how an argument list becomes a CommandLine: which values and links are filled in, when an
 * error is set, and whether a window is to run. Both tests call the static parse() directly, so no
 * process of the program starts.
 */
#include "app/cli/CommandLine.h"

#include <QTest>

class CommandLineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse()
    {
        // The list begins with the program's name, as argv does. One option takes its value as the
        // next argument and another after "=", so both spellings are covered.
        const CommandLine cl = CommandLine::parse({"ciravo", "--data-dir", "/tmp/d", "--config=/tmp/c.json",
                                                   "--screenshot", "/tmp/s.png", "ciravo://open?code=AB12"});
        QVERIFY(cl.error.isEmpty());
        QCOMPARE(cl.dataDir, QStringLiteral("/tmp/d"));
        QCOMPARE(cl.configFile, QStringLiteral("/tmp/c.json"));
        QCOMPARE(cl.screenshotFile, QStringLiteral("/tmp/s.png"));
        QCOMPARE(cl.links, QStringList{"ciravo://open?code=AB12"});
        QVERIFY(cl.runsWindow());
        QVERIFY(cl.takesScreenshot());

        const CommandLine home = CommandLine::parse({"ciravo", "--screenshot-home=/tmp/h.png"});
        QVERIFY(home.error.isEmpty());
        QCOMPARE(home.homeScreenshotFile, QStringLiteral("/tmp/h.png"));
        // The home picture has its own field; either field alone makes takesScreenshot() true.
        QVERIFY(home.screenshotFile.isEmpty());
        QVERIFY(home.takesScreenshot());
        QVERIFY(!CommandLine::parse({"ciravo"}).takesScreenshot());
    }

    void errorsAndFlags_data()
    {
        QTest::addColumn<QStringList>("args");
        // Kept apart from runsWindow because help and version give neither an error nor a window.
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<bool>("runsWindow");
        QTest::newRow("nothing") << QStringList{"ciravo"} << false << true;
        QTest::newRow("help") << QStringList{"ciravo", "--help"} << false << false;
        QTest::newRow("version") << QStringList{"ciravo", "--version"} << false << false;
        QTest::newRow("unknown option") << QStringList{"ciravo", "--frobnicate"} << true << false;
        QTest::newRow("unknown command") << QStringList{"ciravo", "frobnicate"} << true << false;
        QTest::newRow("missing value") << QStringList{"ciravo", "--data-dir"} << true << false;
        QTest::newRow("other scheme is no link") << QStringList{"ciravo", "https://example.org/x"} << true << false;
    }

    void errorsAndFlags()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, hasError);
        QFETCH(bool, runsWindow);
        const CommandLine cl = CommandLine::parse(args);
        // Only the presence of an error is compared, so its wording may change freely.
        QCOMPARE(!cl.error.isEmpty(), hasError);
        QCOMPARE(cl.runsWindow(), runsWindow);
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
