#include "core/platform/OwnerOnlyAccess.h"
#include "support/Wine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Files that may hold a secret, and the data dir, are reachable by their owner alone on every system.
class OwnerOnlyAccessTest : public QObject {
    Q_OBJECT

    static bool makeFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("secret") == 6;
    }

private slots:
    void folderAndFileBecomeOwnerOnly()
    {
        SKIP_UNDER_WINE_WITHOUT_ACCESS_LISTS();
        using OwnerOnlyAccess::Kind;
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("data"));
        const QString file = root.filePath(QStringLiteral("preferences.json"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(makeFile(file));
        // What the system makes by default is open to others (umask 022; the temporary folder's list).
        QVERIFY(!OwnerOnlyAccess::isRestricted(folder, Kind::Folder));
        QVERIFY(!OwnerOnlyAccess::isRestricted(file, Kind::File));

        QString error;
        QVERIFY2(OwnerOnlyAccess::restrict(folder, Kind::Folder, &error), qPrintable(error));
        QVERIFY2(OwnerOnlyAccess::restrict(file, Kind::File, &error), qPrintable(error));
        QVERIFY(OwnerOnlyAccess::isRestricted(folder, Kind::Folder));
        QVERIFY(OwnerOnlyAccess::isRestricted(file, Kind::File));
        QFile readBack(file);
        QVERIFY(readBack.open(QIODevice::ReadOnly)); // the owner still reads it
        QCOMPARE(readBack.readAll(), QByteArray("secret"));
    }

    void missingPathIsAnError()
    {
        QTemporaryDir root;
        QString error;
        QVERIFY(!OwnerOnlyAccess::restrict(root.filePath(QStringLiteral("missing")), OwnerOnlyAccess::Kind::File, &error));
        QVERIFY(error.contains(QStringLiteral("missing")));
    }

    // The instance socket's folder must be a folder of this user that no one else can enter, made
    // so from its first moment; anything else (a folder open to others, a link to a private folder,
    // a file, nothing) will not do.
    void aPrivateFolderIsTheOwnersAloneFromItsFirstMoment()
    {
        SKIP_UNDER_WINE_WITHOUT_ACCESS_LISTS();
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("run"));
        QVERIFY(OwnerOnlyAccess::createFolder(folder));
        QVERIFY(OwnerOnlyAccess::isOwnPrivateFolder(folder));
        QVERIFY(OwnerOnlyAccess::isRestricted(folder, OwnerOnlyAccess::Kind::Folder));
        QVERIFY(!OwnerOnlyAccess::createFolder(folder)); // it is there already

        const QString open = root.filePath(QStringLiteral("open"));
        QVERIFY(QDir().mkpath(open));
        QVERIFY(!OwnerOnlyAccess::isOwnPrivateFolder(open));
        const QString file = root.filePath(QStringLiteral("file"));
        QVERIFY(makeFile(file));
        QVERIFY(!OwnerOnlyAccess::isOwnPrivateFolder(file));
        QVERIFY(!OwnerOnlyAccess::isOwnPrivateFolder(root.filePath(QStringLiteral("missing"))));
        QVERIFY(!OwnerOnlyAccess::isOwnPrivateFolder(QString()));
        QVERIFY(!OwnerOnlyAccess::createFolder(root.filePath(QStringLiteral("missing/run")))); // no parents made
        // A link (a symbolic link; a shortcut on Windows) to the private folder is not that folder.
        const QString link = root.filePath(QStringLiteral("link"));
        if (QFile::link(folder, link))
            QVERIFY(!OwnerOnlyAccess::isOwnPrivateFolder(link));
    }

#ifdef Q_OS_WIN
    // Windows has no mode bits: what is made later inside a private folder takes the folder's list.
    void laterFilesInsideAPrivateFolderArePrivate()
    {
        SKIP_UNDER_WINE_WITHOUT_ACCESS_LISTS();
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(OwnerOnlyAccess::restrict(folder, OwnerOnlyAccess::Kind::Folder));
        const QString file = folder + QStringLiteral("/later.json");
        QVERIFY(makeFile(file));
        QVERIFY(OwnerOnlyAccess::isRestricted(file, OwnerOnlyAccess::Kind::File));
    }
#endif
};

QTEST_GUILESS_MAIN(OwnerOnlyAccessTest)
#include "OwnerOnlyAccessTest.moc"
