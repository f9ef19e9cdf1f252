#include "core/config/AppPaths.h"
#include "core/platform/OwnerOnlyAccess.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "support/FileModes.h"
#include "support/Wine.h"

class AppPathsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The data dir holds the preferences store, which can hold secrets: other users may not even
    // list it, whether it is new or was left open by an older version.
    void dataDirIsOwnerOnly_data()
    {
        QTest::addColumn<int>("modeBefore");
        QTest::newRow("new") << -1;
        QTest::newRow("left 0755 by an older version") << 0755;
        QTest::newRow("open to all") << 0777;
    }
    void dataDirIsOwnerOnly()
    {
        SKIP_UNDER_WINE_WITHOUT_ACCESS_LISTS();
        QFETCH(int, modeBefore);
        QTemporaryDir root;
        const QString dataDir = root.filePath("profiles/main");
        if (modeBefore >= 0) {
            QVERIFY(QDir().mkpath(dataDir));
            QVERIFY(QFile::setPermissions(dataDir, permissionsOfMode(modeBefore)));
        }
        const AppPaths paths(dataDir);
        QCOMPARE(paths.dataDir(), dataDir);
        QVERIFY(OwnerOnlyAccess::isRestricted(dataDir, OwnerOnlyAccess::Kind::Folder));
    }
};

QTEST_GUILESS_MAIN(AppPathsTest)
#include "AppPathsTest.moc"
