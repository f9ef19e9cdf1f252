// The login-history page's rows: times as the page writes them, the device kind and this device's
// badge; and a real listing from the development back end, with this device's session recorded.

#include "app/AppContainer.h"
#include "core/services/AuthService.h"
#include "core/services/DeviceIdService.h"
#include "core/services/FirebaseSyncService.h"
#include "features/settings/LoginHistory.h"
#include "support/DevServer.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using TestAwait::await;

// Formatting, device kind and the badge are tested as plain functions of their arguments. Only the
// two loading tests need a server, and each starts its own, so no recorded session passes from one
// to the other.
class LoginHistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row passes its own "now", so the results do not depend on the day the tests run.
    void formatTime_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        const QDateTime now(QDate(2026, 12, 15), QTime(10, 30));
        QTest::newRow("today") << QDateTime(QDate(2026, 12, 15), QTime(8, 5)) << now << "Hôm nay · 08:05";
        QTest::newRow("today, just after midnight") << QDateTime(QDate(2026, 12, 15), QTime(0, 0)) << now
                                                   << "Hôm nay · 00:00";
        // Only 10 hours 31 minutes before "now", yet it counts as yesterday: the calendar date
        // decides, not the hours elapsed.
        QTest::newRow("yesterday at 23:59") << QDateTime(QDate(2026, 12, 14), QTime(23, 59)) << now
                                            << "Hôm qua · 23:59";
        // The opposite edge, exactly 24 hours apart and still yesterday.
        QTest::newRow("yesterday just after midnight, seen just after midnight")
            << QDateTime(QDate(2026, 12, 14), QTime(0, 1)) << QDateTime(QDate(2026, 12, 15), QTime(0, 1))
            << "Hôm qua · 00:01";
        // From two days back the relative words end and the day and month take over.
        QTest::newRow("two days ago") << QDateTime(QDate(2026, 12, 13), QTime(21, 7)) << now << "13 Th12 · 21:07";
        // The day is padded to two digits and the month is not: 5 March gives "05 Th3".
        QTest::newRow("5 March of an earlier week") << QDateTime(QDate(2026, 3, 5), QTime(14, 2)) << now
                                                    << "05 Th3 · 14:02";
        // Same day and month as "now" but a year earlier, so a comparison that ignored the year
        // would wrongly say today. The text itself carries no year.
        QTest::newRow("an earlier year") << QDateTime(QDate(2025, 12, 15), QTime(9, 0)) << now << "15 Th12 · 09:00";
        // The expected text is computed because the epoch falls on a different local time, and
        // even a different date, depending on the machine's time zone. "Th" is quoted in the
        // pattern so that Qt does not read its h as the hour.
        QTest::newRow("the start of the epoch (no time stored)")
            << QDateTime::fromSecsSinceEpoch(0).toLocalTime() << now
            << QDateTime::fromSecsSinceEpoch(0).toLocalTime().toString(QStringLiteral("dd 'Th'M · HH:mm"));
    }

    void formatTime()
    {
        QFETCH(QDateTime, time);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(LoginHistory::formatTime(time, now), text);
    }

    // A time in UTC is shown in local time, with the local calendar date deciding the day.
    void formatTimeConvertsToLocalTime()
    {
        // Starting from a local time and converting it to UTC keeps the expected text the same in
        // every time zone.
        const QDateTime localEvening(QDate(2026, 12, 14), QTime(23, 59));
        const QDateTime utc = localEvening.toUTC();
        const QDateTime now(QDate(2026, 12, 15), QTime(10, 30));
        QCOMPARE(LoginHistory::formatTime(utc, now), QStringLiteral("Hôm qua · 23:59"));
        // With "now" moved to 10:30 on the 14th, 23:59 lies over 13 hours ahead; sharing the date
        // is enough for today.
        QCOMPARE(LoginHistory::formatTime(utc, now.addDays(-1)), QStringLiteral("Hôm nay · 23:59"));
    }

    void deviceKind_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("kind");
        QTest::newRow("a TV") << "Android TV" << "Ciravo TV" << "tv";
        // The platform names a TV and the app a desktop; the TV check has to win.
        QTest::newRow("a TV wins over a desktop app") << "Smart TV" << "Ciravo Desktop" << "tv";
        QTest::newRow("this program") << "Windows" << "Ciravo Desktop" << "desktop";
        QTest::newRow("Linux desktop") << "Linux" << "Ciravo Desktop" << "desktop";
        QTest::newRow("a phone") << "iOS" << "Ciravo" << "phone";
        // Phone is the fallback when neither text matches.
        QTest::newRow("nothing known") << "" << "" << "phone";
        // The TV match is case-sensitive, so "tv" inside another word does not trigger it.
        QTest::newRow("lower-case tv is not a TV") << "tvOS-like" << "Ciravo" << "phone";
    }

    void deviceKind()
    {
        QFETCH(QString, platform);
        QFETCH(QString, app);
        QFETCH(QString, kind);
        QCOMPARE(LoginHistory::deviceKind(platform, app), kind);
    }

    void onlyThisDeviceIsTheCurrentSession_data()
    {
        QTest::addColumn<QString>("sessionDevice");
        QTest::addColumn<QString>("thisDevice");
        QTest::addColumn<bool>("current");
        QTest::newRow("this device") << "dev-1" << "dev-1" << true;
        QTest::newRow("another device") << "dev-2" << "dev-1" << false;
        // Two empty ids are equal but must not match, or a session without an id would get the
        // badge whenever this device's own id is unknown.
        QTest::newRow("this device unknown") << "" << "" << false;
    }

    void onlyThisDeviceIsTheCurrentSession()
    {
        QFETCH(QString, sessionDevice);
        QFETCH(QString, thisDevice);
        QFETCH(bool, current);
        const LoginSessionRecord session{sessionDevice, QStringLiteral("Ciravo Desktop"), QStringLiteral("Windows"),
                                         QDateTime::currentDateTime()};
        const QVariantMap row = LoginHistory::row(session, thisDevice, QDateTime::currentDateTime());
        QCOMPARE(row.value(QStringLiteral("current")).toBool(), current);
        QCOMPARE(row.value(QStringLiteral("platformLabel")).toString(), QStringLiteral("Windows"));
        QCOMPARE(row.value(QStringLiteral("kind")).toString(), QStringLiteral("desktop"));
        QVERIFY(row.value(QStringLiteral("time")).toString().startsWith(QStringLiteral("Hôm nay · ")));
    }

    // Against the development back end: opening the page records this device, then lists it first
    // with the badge; a second device appears without it.
    void loadsTheAccountsSessions()
    {
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const QString email = QStringLiteral("history@ciravo.test");
        server.addIdentityUser(email, QStringLiteral("history-pass-1"));

        // This container plays the second device. It signs in to the same account and is recorded
        // first, which makes its session the older one and puts it in the second row below.
        TestContainer other(server.settings());
        await(other->authService()->loginWithFirebase(email, QStringLiteral("history-pass-1")));
        await(recordCurrentDeviceSession(other->deviceIdService(), other->firebaseSync()));

        TestContainer container(server.settings());
        await(container->authService()->loginWithFirebase(email, QStringLiteral("history-pass-1")));
        // The recording callback captures the container by reference, so the container is declared
        // first and outlives the history object.
        LoginHistory history({
            .recordCurrentDeviceSession = [&] { return recordCurrentDeviceSession(container->deviceIdService(), container->firebaseSync()); },
            .deviceIds = container->deviceIdService(),
            .sync = container->firebaseSync(),
        });
        history.load();
        // load() returns before any answer has come: loading is set and the list is still empty.
        QVERIFY(history.loading());
        QVERIFY(history.sessions().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!history.loading(), 10000);
        const QVariantList rows = history.sessions();
        // Two rows prove that this device was recorded before the listing was fetched; listing
        // first would give only the other one.
        QCOMPARE(rows.size(), 2);
        const QString thisDevice = await(container->deviceIdService()->getDeviceId());
        QCOMPARE(rows.at(0).toMap().value(QStringLiteral("deviceId")).toString(), thisDevice); // freshest first
        QVERIFY(rows.at(0).toMap().value(QStringLiteral("current")).toBool());
        QVERIFY(!rows.at(1).toMap().value(QStringLiteral("current")).toBool());
        QVERIFY(rows.at(1).toMap().value(QStringLiteral("time")).toString().startsWith(QStringLiteral("Hôm nay · ")));
    }

    // Signed out, the listing fails quietly: no rows, which the page shows as its connection error.
    void signedOutGivesNoRows()
    {
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        TestContainer container(server.settings());
        LoginHistory history({
            .recordCurrentDeviceSession = [&] { return recordCurrentDeviceSession(container->deviceIdService(), container->firebaseSync()); },
            .deviceIds = container->deviceIdService(),
            .sync = container->firebaseSync(),
        });
        // The spy is set up before load() so that it also counts the signal for the start of
        // loading.
        QSignalSpy changed(&history, &LoginHistory::changed);
        history.load();
        QTRY_VERIFY_WITH_TIMEOUT(!history.loading(), 10000);
        QVERIFY(history.sessions().isEmpty());
        QCOMPARE(changed.size(), 2); // loading, then loaded
    }
};

QTEST_GUILESS_MAIN(LoginHistoryTest)
#include "LoginHistoryTest.moc"
