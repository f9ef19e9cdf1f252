// The user check of the instance socket's two ends and the socket's name, on every system: a Unix
// socket here, a named pipe on Windows. (A peer of another user is tried in app.DeepLinkIntake,
// which can start one as root.)

#include "core/config/AppPaths.h"
#include "core/platform/LocalPeer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

class LocalPeerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theCurrentUserIsTheSystemsName()
    {
        const QString user = LocalPeer::currentUser();
#ifdef Q_OS_WIN
        QVERIFY2(user.startsWith(QLatin1String("S-1-")), qPrintable(user));
#else
        QCOMPARE(user, QString::number(::getuid()));
#endif
        QCOMPARE(LocalPeer::currentUser(), user);
    }

    // Both ends of a connection of this user see this user at the other end.
    void bothEndsOfOneUserAreTheSameUser()
    {
        QTemporaryDir dir;
        const QString name = AppPaths(dir.path()).instanceSocketName();
        QLocalServer server;
        server.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY2(server.listen(name), qPrintable(server.errorString()));
        QLocalSocket client;
        client.connectToServer(name);
        QVERIFY(client.waitForConnected(2000));
        QVERIFY(server.waitForNewConnection(2000));
        QLocalSocket *accepted = server.nextPendingConnection();
        QVERIFY(accepted);
        QVERIFY(LocalPeer::isSameUser(accepted->socketDescriptor()));
        QVERIFY(LocalPeer::isSameUser(client.socketDescriptor()));
    }

    // What is not a connected local socket has no user to compare: refused.
    void whatIsNoConnectionIsRefused()
    {
        QVERIFY(!LocalPeer::isSameUser(-1));
        QLocalSocket unconnected;
        QVERIFY(!LocalPeer::isSameUser(unconnected.socketDescriptor()));
    }

    // The name holds a digest of the data dir (and this user's identifier on Windows, where pipes
    // of all users share one name space) and stays short whatever the data dir's path.
    void theSocketsNameIsShortAndOfThisUser()
    {
        QTemporaryDir dir;
        const QString longDir = dir.filePath(QString(180, QLatin1Char('d')));
        const QString name = AppPaths(longDir).instanceSocketName();
        QVERIFY2(name.size() < 104, qPrintable(name));
        QCOMPARE(AppPaths(longDir).instanceSocketName(), name);
        QVERIFY(AppPaths(dir.path()).instanceSocketName() != name);
#ifdef Q_OS_WIN
        QVERIFY2(name.contains(LocalPeer::currentUser()), qPrintable(name));
        // File names ignore case on Windows: one data dir, one name.
        QCOMPARE(AppPaths(longDir.toUpper()).instanceSocketName(), name);
#endif
    }
};

QTEST_GUILESS_MAIN(LocalPeerTest)
#include "LocalPeerTest.moc"
