#include "TestPaths.h"
#include "app/DeepLinkIntake.h"
#include "core/config/AppPaths.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class DeepLinkIntakeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linksIn()
    {
        const QStringList links = DeepLinkIntake::linksIn(
            {"ciravo://open?code=AB12", "CIRAVO:code/xyz", "https://ciravo.app", "ciravo", "--data-dir", ""});
        QCOMPARE(links, (QStringList{"ciravo://open?code=AB12", "CIRAVO:code/xyz"}));
    }

    // A second start of the program on the same data dir hands its link to the running one and exits.
    void secondStartHandsOverItsLink()
    {
        QTemporaryDir dir;
        DeepLinkIntake running(AppPaths(dir.path()).instanceSocketName());
        QVERIFY(!running.handOverOrListen({}));
        QSignalSpy received(&running, &DeepLinkIntake::linkReceived);
        QSignalSpy activated(&running, &DeepLinkIntake::activationRequested);

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(CIRAVO_BIN_DIR "/ciravo"),
                     {"--data-dir", dir.path(), "ciravo://open?code=AB12"});
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("ciravo://open?code=AB12"));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(activated.count(), 1);
    }

    void programsOfOtherDataDirsDoNotMeet()
    {
        QTemporaryDir a, b;
        QVERIFY(AppPaths(a.path()).instanceSocketName() != AppPaths(b.path()).instanceSocketName());
        QVERIFY(AppPaths(a.path()).secureStoreService() != AppPaths(b.path()).secureStoreService());
    }

    // Whatever a local peer sends, only links of our scheme come out, and nothing breaks.
    void peerInputIsFiltered()
    {
        QTemporaryDir dir;
        DeepLinkIntake running(AppPaths(dir.path()).instanceSocketName());
        QVERIFY(!running.handOverOrListen({}));
        QSignalSpy received(&running, &DeepLinkIntake::linkReceived);
        QSignalSpy activated(&running, &DeepLinkIntake::activationRequested);

        QLocalSocket peer;
        peer.connectToServer(AppPaths(dir.path()).instanceSocketName());
        QVERIFY(peer.waitForConnected(2000));
        peer.write("file:///etc/passwd\n\x01\x02garbage\nciravo://ok\n\n");
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("ciravo://ok"));
    }

    void floodingPeerIsDropped()
    {
        QTemporaryDir dir;
        DeepLinkIntake running(AppPaths(dir.path()).instanceSocketName());
        QVERIFY(!running.handOverOrListen({}));
        QSignalSpy received(&running, &DeepLinkIntake::linkReceived);

        QLocalSocket peer;
        peer.connectToServer(AppPaths(dir.path()).instanceSocketName());
        QVERIFY(peer.waitForConnected(2000));
        QSignalSpy disconnected(&peer, &QLocalSocket::disconnected);
        peer.write(QByteArray(200 * 1024, 'x'));
        QTRY_VERIFY_WITH_TIMEOUT(disconnected.count() == 1 || peer.state() == QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(received.count(), 0);
    }
};

QTEST_GUILESS_MAIN(DeepLinkIntakeTest)
#include "DeepLinkIntakeTest.moc"
