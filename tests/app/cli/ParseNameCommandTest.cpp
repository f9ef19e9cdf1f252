/*
 * Drives the built ciravo program from outside, as a child process, and checks its parse-name
 * command and the help text that lists it. Each test starts its own QProcess, waits for it to end
 * and only then reads its exit code and streams, so the tests share no state and can run in any
 * order.
 */
#include "TestPaths.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

// Runs the real program: `ciravo parse-name NAME...`.
class ParseNameCommandTest : public QObject {
    Q_OBJECT

    static QString program() { return QStringLiteral(CIRAVO_BIN_DIR "/ciravo"); }

private Q_SLOTS:
    void printsOneJsonLinePerName()
    {
        QProcess process;
        // The arguments are passed as a list with no shell between, so spaces and quotes reach the
        // program as written. The last name begins with two dashes and must still be taken as a
        // name, not as an option.
        process.start(program(), {QStringLiteral("parse-name"), QStringLiteral("Breaking.Bad.S01E02.720p.mkv"),
                                  QStringLiteral("Deep10.mkv"), QStringLiteral("Phim Hay Tập 5 EP05.mp4"),
                                  QStringLiteral("Show.S02E03.VIETSUB.VIE.LT.mkv"), QStringLiteral("--odd \"name\"")});
        // Also false when the program could not be started, so a missing binary fails here and not
        // at the output comparison.
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Compared as text, so key order, spacing and null for a missing number are all fixed. The
        // digits in "Deep10" stay part of the title and give no episode. The languages do not
        // follow the order in the name: VIETSUB comes before LT, yet longTieng is listed first.
        QCOMPARE(lines,
                 (QStringList{
                     QStringLiteral("{\"name\":\"Breaking.Bad.S01E02.720p.mkv\",\"season\":1,\"episode\":2,"
                                    "\"showName\":\"Breaking Bad\",\"audioLangs\":[]}"),
                     QStringLiteral("{\"name\":\"Deep10.mkv\",\"season\":null,\"episode\":null,"
                                    "\"showName\":\"Deep10\",\"audioLangs\":[]}"),
                     QStringLiteral("{\"name\":\"Phim Hay Tập 5 EP05.mp4\",\"season\":null,\"episode\":5,"
                                    "\"showName\":\"Phim Hay Tập 5\",\"audioLangs\":[]}"),
                     QStringLiteral("{\"name\":\"Show.S02E03.VIETSUB.VIE.LT.mkv\",\"season\":2,\"episode\":3,"
                                    "\"showName\":\"Show\",\"audioLangs\":[\"longTieng\",\"vietSub\"]}"),
                     QStringLiteral("{\"name\":\"--odd \\\"name\\\"\",\"season\":null,\"episode\":null,"
                                    "\"showName\":\"odd \\\"name\\\"\",\"audioLangs\":[]}"),
                 }));
        for (const QString &line : lines) {
            QJsonParseError error{};
            QJsonDocument::fromJson(line.toUtf8(), &error);
            QCOMPARE(error.error, QJsonParseError::NoError);
        }
    }

    void withoutNamesPrintsUsage()
    {
        QProcess process;
        process.start(program(), {QStringLiteral("parse-name")});
        QVERIFY(process.waitForFinished(10000));
        // Bad usage has its own exit code, and the usage text goes to the error stream, so a
        // caller that reads standard output gets nothing to parse.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(QString::fromUtf8(process.readAllStandardError()).startsWith(QLatin1String("Usage: ciravo parse-name NAME...")));
    }

    void listedInHelp()
    {
        QProcess process;
        process.start(program(), {QStringLiteral("--help")});
        QVERIFY(process.waitForFinished(10000));
        QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).contains(QLatin1String("parse-name NAME...")));
    }
};

QTEST_GUILESS_MAIN(ParseNameCommandTest)
#include "ParseNameCommandTest.moc"
