#include "TestPaths.h"
#include "app/DeepLinkIntake.h"
#include "app/InstanceMessages.h"
#include "core/platform/LocalPeer.h"
#include "core/config/AppPaths.h"
#include "support/FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>

#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using InstanceMessages::Kind;

namespace {

QByteArray frame(Kind kind, const QString &text = QString())
{
    return InstanceMessages::encode(kind, text);
}

QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

} // namespace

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
        peer.write(frame(Kind::link, "file:///etc/passwd") + frame(Kind::link, "\x01\x02garbage")
                   + frame(Kind::link, "ciravo://ok") + frame(Kind::end));
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("ciravo://ok"));
    }

    // A link given on the command line that holds a line feed stays one link: it can never become
    // a command of the running window (such as an export to a path of the sender's choosing).
    void aLineFeedInALinkNeverBecomesACommand()
    {
        QTemporaryDir dir;
        DeepLinkIntake running(AppPaths(dir.path()).instanceSocketName());
        QVERIFY(!running.handOverOrListen({}));
        QStringList commands;
        running.setCommandHandler([&commands](const QString &command) -> QCoro::Task<QString> {
            commands.append(command);
            co_return QStringLiteral("exported 0 0");
        });
        QSignalSpy received(&running, &DeepLinkIntake::linkReceived);
        QSignalSpy activated(&running, &DeepLinkIntake::activationRequested);
        const QString target = dir.filePath("stolen.json");
        const QStringList tricks{"ciravo://open?code=A\n@library-export " + target + "\n",
                                 "ciravo://open?code=B\r\n\r\n@library-export " + target + "\n\n"};
        for (const QString &trick : tricks) {
            QProcess second;
            second.setProcessEnvironment(offscreen());
            second.start(QStringLiteral(CIRAVO_BIN_DIR "/ciravo"), {"--data-dir", dir.path(), trick});
            // The running side answers from this thread's event loop, so wait while it turns.
            QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 15000);
            QCOMPARE(second.exitCode(), 0);
        }
        QTRY_COMPARE(activated.count(), 2);
        QVERIFY2(commands.isEmpty(), qPrintable(commands.join(", ")));
        QVERIFY(!QFile::exists(target));
        for (const QList<QVariant> &signal : std::as_const(received))
            QVERIFY(tricks.contains(signal.at(0).toString()));
    }

    // The socket is in a folder no other user can enter, so nobody can take its name first.
    void socketIsInAFolderOfThisUserAlone()
    {
        QTemporaryDir dir;
        const QString name = AppPaths(dir.path()).instanceSocketName();
        QVERIFY(QDir::isAbsolutePath(name));
        QCOMPARE(fileMode(QFileInfo(name).absolutePath()) & 0077, 0);
        DeepLinkIntake running(name);
        QVERIFY(!running.handOverOrListen({}));
        QVERIFY(QFileInfo::exists(name));
        QVERIFY(DeepLinkIntake::isRunning(name));
    }

    // However long the data dir's path, and with no private runtime folder, the socket's path stays
    // short enough to listen on, in a folder of this user's alone, and a later program finds it.
    void aLongDataDirStillMeetsItsProgram()
    {
        // A temporary folder in which the runtime folder the toolkit would fall back to is open to all.
        QTemporaryDir temporary;
        const QString runtime = temporary.filePath(QStringLiteral("runtime-")
                                                   + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
        QVERIFY(QDir().mkdir(runtime));
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0755) == 0);
        const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray temporaryBefore = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] {
            runtimeBefore.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtimeBefore);
            temporaryBefore.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", temporaryBefore);
        });
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));

        QTemporaryDir base;
        const QString dataDir = base.filePath(QStringLiteral("a profile under a very long path/") + QString(90, QLatin1Char('d')));
        QVERIFY(dataDir.size() > 130);
        const QString name = AppPaths(dataDir).instanceSocketName();
        QVERIFY2(QFile::encodeName(name).size() < 104, qPrintable(name));
        QCOMPARE(fileMode(QFileInfo(name).absolutePath()), 0700);

        DeepLinkIntake running(name);
        QVERIFY(!running.handOverOrListen({}));
        QVERIFY2(running.isListening(), qPrintable(running.listenError()));
        QVERIFY(DeepLinkIntake::isRunning(AppPaths(dataDir).instanceSocketName()));
        QVERIFY(!DeepLinkIntake::isRunning(AppPaths(base.path()).instanceSocketName()));
    }

    // A window that cannot listen on its data dir's socket cannot tell whether another window runs
    // there, and does not start: two windows on one data dir would save over each other's library.
    void aWindowThatCannotListenDoesNotStart()
    {
        QTemporaryDir dir;
        const QString name = AppPaths(dir.path()).instanceSocketName();
        QVERIFY(QDir().mkpath(name)); // a folder where the socket goes: nothing can listen there
        const auto removeFolder = qScopeGuard([&name] { QDir(name).removeRecursively(); });
        QProcess window;
        window.setProcessEnvironment(offscreen());
        window.start(QStringLiteral(CIRAVO_BIN_DIR "/ciravo"), {"--data-dir", dir.path()});
        QVERIFY(window.waitForFinished(15000));
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 1);
        QVERIFY2(window.readAllStandardError().contains("instance socket"), "the reason is told");
    }

    void malformedPeersAreDropped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("flood of one character") << QByteArray(200 * 1024, 'x');
        QTest::newRow("length beyond the cap") << frame(Kind::link, QString(70 * 1024, QLatin1Char('a')));
        QTest::newRow("zero length") << QByteArray(4, '\0');
        QTest::newRow("unknown kind") << QByteArray("\x00\x00\x00\x02Zx");
        QTest::newRow("an answer sent to the program") << frame(Kind::done);
        QByteArray many;
        for (int i = 0; i < 40; ++i)
            many += frame(Kind::link, "ciravo://" + QString(8000, QLatin1Char('a')));
        QTest::newRow("too much in all") << many;
    }
    void malformedPeersAreDropped()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        DeepLinkIntake running(AppPaths(dir.path()).instanceSocketName());
        QVERIFY(!running.handOverOrListen({}));
        QSignalSpy received(&running, &DeepLinkIntake::linkReceived);

        QLocalSocket peer;
        peer.connectToServer(AppPaths(dir.path()).instanceSocketName());
        QVERIFY(peer.waitForConnected(2000));
        peer.write(bytes + frame(Kind::end));
        QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(received.count(), 0);
        QTRY_COMPARE(running.peerCount(), 0);
    }

    // A peer that connects and says nothing (or stops half-way) is dropped after a while, and
    // only a few peers are served at once (the others wait their turn): nobody can wear out the
    // running window.
    void silentPeersTimeOutAndPeersAreCapped()
    {
        QTemporaryDir dir;
        const QString name = AppPaths(dir.path()).instanceSocketName();
        DeepLinkIntake running(name);
        running.setIdleTimeoutMs(600);
        QVERIFY(!running.handOverOrListen({}));
        std::vector<std::unique_ptr<QLocalSocket>> silent;
        for (int i = 0; i < DeepLinkIntake::kMaxPeers + 1; ++i) {
            silent.push_back(std::make_unique<QLocalSocket>());
            silent.back()->connectToServer(name);
            QVERIFY(silent.back()->waitForConnected(2000));
            if (i == 0)
                silent.back()->write(frame(Kind::link, "ciravo://half").left(7)); // stops half-way
        }
        QTRY_COMPARE(running.peerCount(), DeepLinkIntake::kMaxPeers);
        QTest::qWait(200);
        QCOMPARE(running.peerCount(), DeepLinkIntake::kMaxPeers); // one too many waits
        QTRY_COMPARE(silent.back()->state(), QLocalSocket::UnconnectedState); // served, silent, dropped
        QTRY_COMPARE_WITH_TIMEOUT(running.peerCount(), 0, 5000);
        for (const auto &socket : silent)
            QTRY_COMPARE(socket->state(), QLocalSocket::UnconnectedState);

        // Afterwards, a real hand-over still gets through.
        QSignalSpy received(&running, &DeepLinkIntake::linkReceived);
        QProcess second;
        second.setProcessEnvironment(offscreen());
        second.start(QStringLiteral(CIRAVO_BIN_DIR "/ciravo"), {"--data-dir", dir.path(), "ciravo://open?code=AB12"});
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 15000);
    }

    // The check that the far end of the socket is this user: a process of another user is told
    // apart from one of ours.
    void peersOfAnotherUserAreTold()
    {
        if (::getuid() != 0)
            QSKIP("needs to start a process as another user");
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
        QLocalServer server;
        server.setSocketOptions(QLocalServer::WorldAccessOption);
        QVERIFY(server.listen(dir.filePath("open.sock")));
        const QString connect = QStringLiteral("import socket,time\ns=socket.socket(socket.AF_UNIX)\n"
                                               "s.connect('%1')\ntime.sleep(3)\n").arg(server.fullServerName());
        for (const bool otherUser : {true, false}) {
            QProcess peer;
            if (otherUser)
                peer.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c", connect});
            else
                peer.start("/usr/bin/python3", {"-c", connect});
            QVERIFY(server.waitForNewConnection(5000));
            QLocalSocket *socket = server.nextPendingConnection();
            QCOMPARE(LocalPeer::isSameUser(socket->socketDescriptor()), !otherUser);
            peer.kill();
            peer.waitForFinished();
        }
    }

    // A picture run renders a window of its own. Beside a running window of the same data dir it
    // only reads the stores (here it would otherwise store the device id it makes), so the running
    // window stays their one writer; alone, it stores what it makes as any start does.
    void pictureRunBesideARunningWindowWritesNoStore_data()
    {
        QTest::addColumn<bool>("windowRuns");
        QTest::newRow("a window runs") << true;
        QTest::newRow("no window runs") << false;
    }
    void pictureRunBesideARunningWindowWritesNoStore()
    {
        QFETCH(bool, windowRuns);
        QTemporaryDir dir;
        const AppPaths paths(dir.filePath("profile"));
        QVERIFY(QDir().mkpath(paths.dataDir()));
        const QByteArray stored = "{\"note\":\"kept\"}";
        QFile prefs(paths.preferencesFile());
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write(stored);
        prefs.close();
        QFile config(dir.filePath("offline.json"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        QJsonObject offline; // every service on a closed port of this machine
        for (const char *key : {"backendBaseUrl", "identityBaseUrl", "secureTokenBaseUrl", "documentDbBaseUrl"})
            offline.insert(QLatin1String(key), QStringLiteral("http://127.0.0.1:9"));
        config.write(QJsonDocument(offline).toJson());
        config.close();
        DeepLinkIntake running(paths.instanceSocketName());
        if (windowRuns)
            QVERIFY(!running.handOverOrListen({}));

        QProcess picture;
        picture.setProcessEnvironment(offscreen());
        picture.start(QStringLiteral(CIRAVO_BIN_DIR "/ciravo"),
                      {"--data-dir", paths.dataDir(), "--config", config.fileName(), "--screenshot-home",
                       dir.filePath("home.png")});
        QTRY_COMPARE_WITH_TIMEOUT(picture.state(), QProcess::NotRunning, 30000);
        QCOMPARE(picture.exitCode(), 0);
        QVERIFY(QFile::exists(dir.filePath("home.png")));

        QVERIFY(prefs.open(QIODevice::ReadOnly));
        const QByteArray after = prefs.readAll();
        if (windowRuns)
            QCOMPARE(after, stored);
        else
            QVERIFY2(after.contains("ciravo_device_id"), after.constData());
    }
};

QTEST_GUILESS_MAIN(DeepLinkIntakeTest)
#include "DeepLinkIntakeTest.moc"
