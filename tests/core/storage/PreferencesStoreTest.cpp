/*
 * Checks a key-value store kept in a JSON file, mostly by writing through one instance and reading
 * through a second one on the same path, so that the compared values come from disk and not from
 * memory. Each test makes its own temporary directory and so depends on no other test or order.
 * Content that the setters would not produce, such as broken JSON or extreme numbers, is put in
 * the file as raw bytes before the store is constructed. Changes reach the disk through the event
 * loop, flush() or the destructor, and a test has to pass one of these before it reads the file
 * back.
 */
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

#include "support/FileModes.h"
#include "support/Wine.h"

namespace {

// A failed QVERIFY returns from this helper only: the test is marked as failed, but the caller
// runs on. The bytes are on disk when the helper returns, because the QFile is closed as it goes
// out of scope.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker text keeps a file that cannot be opened apart from an empty one, so a failed
// comparison shows which of the two it was.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data only fills the table of rows
// for the slot of the same name.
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
            // Quotes inside an element, a comma and a trailing empty string would each be damaged
            // if the list were stored as one joined string.
            store.setStringList("savedMovieFiles", {"{\"a\":1}", "with,comma", ""});
            store.setStringList("empty", {});
            store.setStringList("one", {"only"});
            // Needs more than 32 bits, but is below 2^53, so it stays exact even where a JSON
            // number is held as a double.
            store.setInt("fshare_app_key_cached_at", 1734567890123LL);
            store.setDouble("video_pos_a.mkv", 5.4);
            // A whole double may be written as plain 7, so the file need not show that it was a
            // double; getDouble() has to answer all the same.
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
        // Eight setters ran with eight different keys, so reloading neither lost a key nor added
        // one.
        QCOMPARE(store.keys().size(), 8);
    }

    // A getter of the wrong type answers an empty optional and converts nothing: the string "5" is
    // not parsed into an integer.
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
        // The lowest qint64 is about -9.223e18, so this value misses the range by less than one
        // percent.
        QTest::newRow("just below the range") << QByteArray("-9.3e18") << std::optional<qint64>();
        // One above the largest qint64. As a double that largest value rounds up to this very
        // number, so a range check written as "not greater than the maximum" would let it through.
        QTest::newRow("two to the 63") << QByteArray("9223372036854775808") << std::optional<qint64>();
        // This is -2^63, a power of two and thus exact as a double: the lower bound belongs to the
        // range, while 2^63 above does not.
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
        // Shows that the file was parsed and the number is there, so an empty getInt() comes from
        // the value and not from a missing key.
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
        // Comparing the whole list shows that both prefixed keys went and that removing "absent"
        // did not create it.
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
        // The loop above never returns to the event loop, so a file at this point would mean that
        // a setter wrote it directly. QTRY_VERIFY then runs the event loop and gives the delayed
        // write its turn.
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
        // -1 means that no file is made beforehand; the other rows are octal modes set on an
        // existing file.
        QTest::newRow("new file") << -1;
        QTest::newRow("world-readable file of an older version") << 0644;
        QTest::newRow("group-writable file") << 0664;
    }
    void fileIsOwnerOnly()
    {
        SKIP_UNDER_WINE_WITHOUT_ACCESS_LISTS();
        QFETCH(int, modeBefore);
        QTemporaryDir dir;
        const QString file = dir.filePath("p.json");
        if (modeBefore >= 0) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{}");
            f.close();
            // The mode is set explicitly after creation, because the process umask could otherwise
            // take away the very bits the row is about.
            QVERIFY(QFile::setPermissions(file, permissionsOfMode(modeBefore)));
        }
        PreferencesStore store(file);
        store.setString("ciravo_jwt_fallback", "secret");
        store.flush();
        QVERIFY(OwnerOnlyAccess::isRestricted(file, OwnerOnlyAccess::Kind::File));
        // A second store must still read the value: the restriction may not shut out the owner.
        QCOMPARE(*PreferencesStore(file).getString("ciravo_jwt_fallback"), QStringLiteral("secret"));
    }

    // A file that cannot be read is never lost: each one is set aside under a name of its own, so a
    // second corruption keeps the first saved copy, and a fresh store is written in its place.
    void unreadableFilesAreSetAsideUnderNewNames()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("p.json");
        // Three ways to be unreadable: JSON cut off in the middle, valid JSON whose root is an
        // array and not an object, and bytes that are not UTF-8.
        const QList<QByteArray> broken{"{\"appLocale\": \"vi\", trunc", "[1, 2]", "\xff\xfe garbage"};
        for (int i = 0; i < broken.size(); ++i) {
            writeBytes(file, broken.at(i));
            PreferencesStore store(file);
            QVERIFY(store.keys().isEmpty());
            // The constructor itself moves the broken file away, before anything is set or
            // flushed.
            QVERIFY(!QFile::exists(file));
            store.setString("appLocale", "en");
            store.flush();
            QCOMPARE(*PreferencesStore(file).getString("appLocale"), QStringLiteral("en"));
        }
        // The suffix counts from 1: the first broken content ends up in p.json.corrupt.1 and the
        // third in p.json.corrupt.3, each with its bytes unchanged.
        for (int i = 0; i < broken.size(); ++i)
            QCOMPARE(readBytes(file + ".corrupt." + QString::number(i + 1)), broken.at(i));
    }

    void fileThatCannotBeOpenedIsSetAside()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("p.json");
        // A directory at the path of the file makes opening it fail whatever rights the user has.
        // The inner directory shows later that it was moved whole and not replaced by an empty
        // one.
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

    void changeSignal()
    {
        QTemporaryDir dir;
        PreferencesStore store(dir.filePath("p.json"));
        QSignalSpy spy(&store, &PreferencesStore::changed);
        store.setString("k", "v");
        store.remove("k");
        store.remove("k");
        // The set and the first remove count one each; the second remove finds no key and must
        // stay silent.
        QCOMPARE(spy.count(), 2);
    }
};

QTEST_GUILESS_MAIN(PreferencesStoreTest)
#include "PreferencesStoreTest.moc"
