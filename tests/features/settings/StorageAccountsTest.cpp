// The storage-services page's account lines, read from the secure store as the container keeps
// them, and the push that follows a change in an account dialog.

#include "app/AppContainer.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/AsyncValue.h"
#include "features/settings/StorageAccounts.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using TestAwait::await;

class StorageAccountsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accountLinesAndThePushAfterAChange()
    {
        TestContainer container;
        int pushes = 0;
        StorageAccounts accounts({
            .fshare = container->fshareCredentials(),
            .pikpak = container->pikpakCredentials(),
            .webdav = container->webdavCredentials(),
            .push = [&] { ++pushes; },
        });
        QSignalSpy changed(&accounts, &StorageAccounts::changed);
        accounts.reload();
        QTRY_VERIFY(changed.size() > 0);
        QCOMPARE(accounts.fshareAccount(), QString());
        QCOMPARE(accounts.pikpakAccount(), QString());
        QCOMPARE(accounts.webdavAccount(), QString());

        // An account dialog saved accounts (the container's entries still hold the old reading).
        await(container->tokenStorage()->saveFshareCredentials(QStringLiteral("fs@ciravo.test"), QStringLiteral("p1")));
        await(container->tokenStorage()->saveWebDavCredentials(QStringLiteral("http://nas.local:5005/dav"),
                                                               QStringLiteral("admin"), QStringLiteral("p2")));
        changed.clear();
        accounts.accountsChanged();
        QCOMPARE(pushes, 1);
        QTRY_VERIFY(changed.size() > 0);
        QCOMPARE(accounts.fshareAccount(), QStringLiteral("fs@ciravo.test"));
        QCOMPARE(accounts.pikpakAccount(), QString());
        // The WebDAV row names the server, not the user.
        QCOMPARE(accounts.webdavAccount(), QStringLiteral("http://nas.local:5005/dav"));
    }
};

QTEST_GUILESS_MAIN(StorageAccountsTest)
#include "StorageAccountsTest.moc"
