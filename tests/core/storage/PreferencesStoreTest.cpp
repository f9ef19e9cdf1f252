#include "core/storage/PreferencesStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class PreferencesStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valuesSurviveARestart()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("prefs.json");
        {
            PreferencesStore store(file);
            store.setString("appLocale", "vi");
            store.setStringList("savedMovieFiles", {"{\"a\":1}", "with,comma", ""});
            store.setStringList("empty", {});
            store.setStringList("one", {"only"});
            store.setInt("fshare_app_key_cached_at", 1734567890123LL);
            store.setDouble("video_pos_a.mkv", 5.4);
            store.setDouble("video_pos_whole.mkv", 7.0);
            store.setBool("flag", true);
        } // destruction flushes
        PreferencesStore store(file);
        QCOMPARE(store.getString("appLocale"), std::optional<QString>("vi"));
        QCOMPARE(*store.getStringList("savedMovieFiles"), (QStringList{"{\"a\":1}", "with,comma", ""}));
        QCOMPARE(*store.getStringList("empty"), QStringList{});
        QCOMPARE(*store.getStringList("one"), QStringList{"only"});
        QCOMPARE(*store.getInt("fshare_app_key_cached_at"), 1734567890123LL);
        QCOMPARE(*store.getDouble("video_pos_a.mkv"), 5.4);
        QCOMPARE(*store.getDouble("video_pos_whole.mkv"), 7.0);
        QCOMPARE(*store.getBool("flag"), true);
        QCOMPARE(store.keys().size(), 8);
    }

    void typesAreChecked()
    {
        QTemporaryDir dir;
        PreferencesStore store(dir.filePath("p.json"));
        store.setString("s", "5");
        store.setDouble("d", 2.5);
        QVERIFY(!store.getInt("s"));
        QVERIFY(!store.getStringList("s"));
        QVERIFY(!store.getInt("d")); // not a whole number
        QVERIFY(!store.getBool("d"));
        QVERIFY(!store.getString("missing"));
    }

    void removalAndPrefixRemoval()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("p.json");
        {
            PreferencesStore store(file);
            store.setDouble("video_pos_a", 1);
            store.setDouble("video_pos_b", 2);
            store.setString("appLocale", "vi");
            store.removeIf([](const QString &k) { return k.startsWith("video_pos_"); });
            store.remove("absent");
        }
        PreferencesStore store(file);
        QCOMPARE(store.keys(), QStringList{"appLocale"});
    }

    // Many changes in one turn of the event loop become one write of the file.
    void changesAreCoalesced()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("p.json");
        PreferencesStore store(file);
        for (int i = 0; i < 100; ++i)
            store.setInt("counter", i);
        QVERIFY(!QFile::exists(file)); // nothing written synchronously
        QTRY_VERIFY(QFile::exists(file));
        store.flush();
        PreferencesStore reread(file);
        QCOMPARE(*reread.getInt("counter"), 99);
    }

    void unreadableFileIsKeptAside()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("p.json");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"appLocale\": \"vi\", trunc");
        f.close();
        PreferencesStore store(file);
        QVERIFY(store.keys().isEmpty());
        QVERIFY(QFile::exists(file + ".corrupt"));
        store.setString("appLocale", "en");
        store.flush();
        QCOMPARE(*PreferencesStore(file).getString("appLocale"), QStringLiteral("en"));
    }

    void changeSignal()
    {
        QTemporaryDir dir;
        PreferencesStore store(dir.filePath("p.json"));
        QSignalSpy spy(&store, &PreferencesStore::changed);
        store.setString("k", "v");
        store.remove("k");
        store.remove("k");
        QCOMPARE(spy.count(), 2);
    }
};

QTEST_GUILESS_MAIN(PreferencesStoreTest)
#include "PreferencesStoreTest.moc"
