#include "core/storage/PreferencesStore.h"
#include "core/platform/OwnerOnlyAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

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

    // Numbers written by hand or by another program: an integer read never converts a number that
    // has no integer form.
    void integersOfAFileWrittenElsewhere_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("far above the range") << QByteArray("1e300") << std::optional<qint64>();
        QTest::newRow("just below the range") << QByteArray("-9.3e18") << std::optional<qint64>();
        QTest::newRow("two to the 63") << QByteArray("9223372036854775808") << std::optional<qint64>();
        QTest::newRow("lowest integer") << QByteArray("-9223372036854775808")
                                        << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("largest exact double") << QByteArray("9007199254740992") << std::optional<qint64>(9007199254740992LL);
        QTest::newRow("fraction") << QByteArray("-0.5") << std::optional<qint64>();
    }

    void integersOfAFileWrittenElsewhere()
    {
        QFETCH(QByteArray, number);
        QFETCH(std::optional<qint64>, expected);
        QTemporaryDir dir;
        writeBytes(dir.filePath("p.json"), "{\"n\": " + number + "}");
        const PreferencesStore store(dir.filePath("p.json"));
        QVERIFY(store.getDouble("n"));
        QCOMPARE(store.getInt("n"), expected);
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

    // The store can hold tokens and host passwords (when no secure store is available): whatever
    // the file was before, it ends up readable by its owner alone.
    void fileIsOwnerOnly_data()
    {
        QTest::addColumn<int>("modeBefore");
        QTest::newRow("new file") << -1;
        QTest::newRow("world-readable file of an older version") << 0644;
        QTest::newRow("group-writable file") << 0664;
    }
    void fileIsOwnerOnly()
    {
        QFETCH(int, modeBefore);
        QTemporaryDir dir;
        const QString file = dir.filePath("p.json");
        if (modeBefore >= 0) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{}");
            f.close();
            QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(modeBefore)) == 0);
        }
        PreferencesStore store(file);
        store.setString("ciravo_jwt_fallback", "secret");
        store.flush();
        QVERIFY(OwnerOnlyAccess::isRestricted(file, OwnerOnlyAccess::Kind::File));
        QCOMPARE(*PreferencesStore(file).getString("ciravo_jwt_fallback"), QStringLiteral("secret"));
    }

    // A file that cannot be read is never lost: each one is set aside under a name of its own, so a
    // second corruption keeps the first saved copy, and a fresh store is written in its place.
    void unreadableFilesAreSetAsideUnderNewNames()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("p.json");
        const QList<QByteArray> broken{"{\"appLocale\": \"vi\", trunc", "[1, 2]", "\xff\xfe garbage"};
        for (int i = 0; i < broken.size(); ++i) {
            writeBytes(file, broken.at(i));
            PreferencesStore store(file);
            QVERIFY(store.keys().isEmpty());
            QVERIFY(!QFile::exists(file));
            store.setString("appLocale", "en");
            store.flush();
            QCOMPARE(*PreferencesStore(file).getString("appLocale"), QStringLiteral("en"));
        }
        for (int i = 0; i < broken.size(); ++i)
            QCOMPARE(readBytes(file + ".corrupt." + QString::number(i + 1)), broken.at(i));
    }

    // The file read at the start of the program is what the first store on that file holds; a store
    // on another file, and a later store on the same one, read their own.
    void aStoreTakesTheFileReadAhead()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("p.json"), other = dir.filePath("q.json");
        const QString longItem(40 * 1024, QLatin1Char('x'));
        writeBytes(file, "{\"appLocale\": \"vi\", \"long\": [\"" + longItem.toUtf8() + "\"]}");
        writeBytes(other, "{\"appLocale\": \"en\"}");
        PreferencesStore::readAhead(file);
        const PreferencesStore elsewhere(other);
        QCOMPARE(*elsewhere.getString("appLocale"), QStringLiteral("en"));
        const PreferencesStore first(file);
        QCOMPARE(*first.getString("appLocale"), QStringLiteral("vi"));
        QCOMPARE(*first.getStringList("long"), QStringList{longItem});
        writeBytes(file, "{\"appLocale\": \"fr\"}");
        QCOMPARE(*PreferencesStore(file).getString("appLocale"), QStringLiteral("fr"));
    }

    // A start that ends before opening a store waits for its read ahead; that read is never used.
    void aReadAheadNoStoreTookIsSettled()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("p.json");
        writeBytes(file, "{\"appLocale\": \"vi\"}");
        PreferencesStore::readAhead(file);
        PreferencesStore::settleReadAhead();
        writeBytes(file, "{\"appLocale\": \"fr\"}");
        QCOMPARE(*PreferencesStore(file).getString("appLocale"), QStringLiteral("fr"));
    }

    void anUnreadableFileReadAheadIsSetAside()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("p.json");
        writeBytes(file, "{\"appLocale\": trunc");
        PreferencesStore::readAhead(file);
        const PreferencesStore store(file);
        QVERIFY(store.keys().isEmpty());
        QVERIFY(!QFile::exists(file));
        QCOMPARE(readBytes(file + ".corrupt.1"), QByteArray("{\"appLocale\": trunc"));
    }

    // A store file that cannot even be opened (here a folder took its name) is moved aside, not
    // taken as an empty store and then overwritten.
    void fileThatCannotBeOpenedIsSetAside()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("p.json");
        QVERIFY(QDir().mkpath(file + "/inside"));
        {
            PreferencesStore store(file);
            QVERIFY(store.keys().isEmpty());
            store.setString("appLocale", "en");
            store.flush();
        }
        QVERIFY(QFileInfo(file + ".corrupt.1/inside").isDir());
        QCOMPARE(*PreferencesStore(file).getString("appLocale"), QStringLiteral("en"));
    }

    // A library's long lists: read on another thread, kept through writes of other keys, replaced
    // and removed like any value, and a broken file with one is still set aside whole.
    void longListsOfALargeLibrary()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("p.json");
        QStringList records;
        for (int i = 0; i < 2000; ++i)
            records.append(QStringLiteral("{\"id\":\"%1\",\"name\":\"T\u1eadp %1\"}").arg(i));
        {
            PreferencesStore store(file);
            store.setStringList("savedMovieFiles", records);
            store.setStringList("savedTvGroups", records.mid(0, 1000));
            store.setString("appLocale", "vi");
        }
        std::optional<QList<QByteArray>> readElsewhere;
        {
            PreferencesStore store(file);
            const PreferencesStore::Utf8ListReader reader = store.utf8StringListReader("savedMovieFiles");
            store.setStringList("savedMovieFiles", {"changed"}); // the reader keeps what it took
            std::thread([&] {
                struct Collect : PreferencesFile::Utf8ListSink {
                    QList<QByteArray> strings;
                    void take(const QByteArray &utf8) override { strings.append(utf8); }
                } collect;
                if (reader(collect))
                    readElsewhere = collect.strings;
            }).join();
            QCOMPARE(*store.getStringList("savedTvGroups"), records.mid(0, 1000));
            QVERIFY(!store.getString("savedTvGroups"));
            store.setString("appLocale", "en");
        }
        QCOMPARE(readElsewhere->size(), records.size());
        for (qsizetype i = 0; i < records.size(); ++i)
            QCOMPARE(QString::fromUtf8(readElsewhere->at(i)), records.at(i));
        {
            PreferencesStore store(file);
            QCOMPARE(*store.getStringList("savedMovieFiles"), QStringList{"changed"});
            QCOMPARE(*store.getStringList("savedTvGroups"), records.mid(0, 1000));
            QCOMPARE(*store.getString("appLocale"), QStringLiteral("en"));
            QCOMPARE(store.keys(), (QStringList{"appLocale", "savedMovieFiles", "savedTvGroups"}));
            store.remove("savedTvGroups");
        }
        QCOMPARE(PreferencesStore(file).keys(), (QStringList{"appLocale", "savedMovieFiles"}));

        QByteArray broken = readBytes(file);
        broken.replace("\"changed\"", QJsonDocument(QJsonArray::fromStringList(records)).toJson(QJsonDocument::Compact)
                                           .sliced(1).chopped(1));
        broken.append(" trailing");
        writeBytes(file, broken);
        QVERIFY(PreferencesStore(file).keys().isEmpty());
        QCOMPARE(readBytes(file + ".corrupt.1"), broken);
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
