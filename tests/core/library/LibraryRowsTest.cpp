// The rows of the library's store: records keep their place and their stored form, a record this
// version cannot read stays as it came without hiding its neighbours, and a store written by a
// newer version is refused rather than changed.

#include "core/library/LibraryBackupFile.h"
#include "core/library/LibraryRows.h"
#include "support/LibraryFixtures.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace LibraryFixtures;

// Each test opens its own LibraryDatabase on one shared path, writes through LibraryRows inside
// db.write, and reads back in two ways: as parsed records, and as the raw text of the rows. The
// second way shows what the first passes over, such as records that cannot be parsed. The last
// tests check what opening does with a file it must not accept.
class LibraryRowsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("library.sqlite")); }

    // Reads the json column past LibraryRows, in seq order, so unreadable rows show up too. The
    // table name is put into the text because SQL cannot bind a name as a parameter.
    QStringList storedTexts(LibraryDatabase &db, const QString &table)
    {
        QSqlQuery query = db.prepare(QStringLiteral("SELECT json FROM %1 ORDER BY seq").arg(table));
        db.run(query);
        QStringList texts;
        while (query.next())
            texts.append(query.value(0).toString());
        return texts;
    }

private Q_SLOTS:
    // Runs after every test and every data row, so each starts without a store. The databases are
    // locals of the tests and are closed by then.
    void cleanup() { QFile::remove(path()); }

    void recordsKeepTheirPlaceAndTheirStoredForm()
    {
        LibraryDatabase db(path());
        const MediaFile a = film(QStringLiteral("a.mkv")), b = film(QStringLiteral("b.mkv")), c = film(QStringLiteral("c.mkv"));
        db.write([&] { LibraryRows::putFiles(db, {a, b, c}); });
        // The copy keeps b's id, and the id decides which row is replaced; the name plays no part.
        MediaFile renamedB = b;
        renamedB.name = QStringLiteral("B (renamed).mkv");
        MediaFile renamedC = c;
        renamedC.name = QStringLiteral("C (renamed).mkv");
        const MediaFile d = film(QStringLiteral("d.mkv"));
        int added = 0;
        // From a, b, c: b is replaced in second place, a goes, c is already there and is left
        // alone, and d is added once although it is given twice. That leaves renamed b, c, d and a
        // count of 1.
        db.write([&] {
            LibraryRows::putFiles(db, {renamedB});                     // replaced where it stands
            LibraryRows::dropFiles(db, {a.id});
            added = LibraryRows::addMissingFiles(db, {renamedC, d, d}); // the stored c stays
        });
        QCOMPARE(added, 1);
        const LibraryRows::Lists lists = db.read([&] { return LibraryRows::readLists(db); });
        QCOMPARE(idsOf(lists.files), (QStringList{b.id, c.id, d.id}));
        QCOMPARE(lists.files.at(0).name, renamedB.name);
        QCOMPARE(lists.files.at(1).name, c.name);
        // The raw texts show that c's row was not rewritten with the renamed record.
        QCOMPARE(storedTexts(db, QStringLiteral("library_files")),
                 (QStringList{renamedB.toJsonString(), c.toJsonString(), d.toJsonString()}));

        const MediaGroup show = series(QStringLiteral("Show"), 3);
        db.write([&] { LibraryRows::putGroups(db, {show}); });
        const LibraryRows::Lists withGroup = db.read([&] { return LibraryRows::readLists(db); });
        QCOMPARE(withGroup.groups.size(), 1);
        QCOMPARE(withGroup.groups.first().toJsonString(), show.toJsonString());
    }

    // A backup written by a newer version: its records go into the store and out to the next
    // backup with every field they came with, unknown formats and categories as they came.
    void aNewerVersionsRecordsPassThroughTheStoreWhole()
    {
        const QByteArray backup =
            "{\"files\":[{\"id\":\"f1\",\"name\":\"F.webm\",\"path\":\"/v/F.webm\",\"size\":1,\"format\":\"webm\","
            "\"category\":\"documentary\",\"addedAt\":\"2024-05-01T20:15:03.250\",\"hdrProfile\":\"dolby-vision\","
            "\"watchedBy\":[\"dev-a\",{\"at\":12.5}]}],"
            "\"groups\":[{\"id\":\"g1\",\"name\":\"Show\",\"folderPath\":\"/v/Show\",\"serverKey\":\"\",\"genre\":\"Drama\","
            "\"addedAt\":\"2024-05-01T20:15:03.250\",\"preloadedEpisodes\":[{\"id\":\"e1\",\"name\":\"E1.mkv\","
            "\"path\":\"/v/Show/E1.mkv\",\"size\":5,\"format\":\"av1\",\"category\":\"movie\","
            "\"addedAt\":\"2024-05-01T20:15:03.250\",\"hdrProfile\":\"hdr10\"}],\"watchedBy\":{\"dev-a\":3}}]}";
        QString error;
        const auto contents = LibraryBackup::parse(backup, &error);
        // A failed parse gives no contents and its reason in error, which becomes the failure
        // message.
        QVERIFY2(contents, qPrintable(error));
        LibraryDatabase db(path());
        db.write([&] {
            LibraryRows::putFiles(db, contents->files);
            LibraryRows::putGroups(db, contents->groups);
        });
        const LibraryRows::Lists lists = db.read([&] { return LibraryRows::readLists(db); });
        const QJsonDocument next = QJsonDocument::fromJson(LibraryBackup::toJson(lists.files, lists.groups));
        // Both sides pass through QJsonDocument, which evens out spacing and the order of keys.
        // What is compared is each field and value, including those nested in the episodes.
        QCOMPARE(next.toJson(QJsonDocument::Compact), QJsonDocument::fromJson(backup).toJson(QJsonDocument::Compact));
    }

    // A stored text that is no record of this version (a hand edit, a damaged write, a newer
    // version's record) is skipped when reading and never changed by any write.
    void anUnreadableRecordStaysAsItCame_data()
    {
        // The rows differ in where reading fails: text that is not JSON, JSON that is not an
        // object, and an object whose id has the wrong type.
        QTest::addColumn<QString>("text");
        QTest::newRow("a number") << QStringLiteral("5");
        QTest::newRow("broken JSON") << QStringLiteral("{\"id\": \"x\", ");
        QTest::newRow("an id that is no text") << QStringLiteral("{\"id\": 1, \"name\": \"x\"}");
        QTest::newRow("a list") << QStringLiteral("[]");
        QTest::newRow("a string") << QStringLiteral("\"a string\"");
    }
    void anUnreadableRecordStaysAsItCame()
    {
        QFETCH(QString, text);
        LibraryDatabase db(path());
        const MediaFile a = film(QStringLiteral("a.mkv")), b = film(QStringLiteral("b.mkv"));
        db.write([&] {
            LibraryRows::putFiles(db, {a});
            // Placed between two readable films, so that the reads below show neighbours on both
            // sides surviving it.
            LibraryRows::keepUnreadableFile(db, text);
            LibraryRows::putFiles(db, {b});
        });
        QCOMPARE(idsOf(db.read([&] { return LibraryRows::readLists(db); }).files), (QStringList{a.id, b.id}));

        const MediaFile c = film(QStringLiteral("c.mkv"));
        db.write([&] {
            LibraryRows::dropFiles(db, {a.id});
            LibraryRows::putFiles(db, {c});
        });
        // The store holds the text, b, c at this point, and the new list asks for c before b. The
        // films take the new order, while the unreadable row, which the caller cannot name, stays
        // in front.
        db.write([&] { LibraryRows::replaceLists(db, {c, b}, {}); });
        QCOMPARE(storedTexts(db, QStringLiteral("library_files")), (QStringList{text, c.toJsonString(), b.toJsonString()}));
        QCOMPARE(idsOf(db.read([&] { return LibraryRows::readLists(db); }).files), (QStringList{c.id, b.id}));
    }

    void perFileDataAndValuesAreRowsOfTheirOwn()
    {
        LibraryDatabase db(path());
        ReadingProgress progress;
        progress.current = 61;
        progress.total = 3600;
        progress.label = QStringLiteral("01:01 / 1:00:00");
        progress.isTimeBased = true;
        db.write([&] {
            LibraryRows::setPosition(db, QStringLiteral("Tập 1.mkv"), 61);
            LibraryRows::setProgressText(db, QStringLiteral("Tập 1.mkv"), progress.toJsonString());
            // The text is stored without being parsed; only reading it back as progress finds it
            // broken and answers nothing.
            LibraryRows::setProgressText(db, QStringLiteral("broken.mkv"), QStringLiteral("{not json"));
            LibraryRows::setValue(db, QStringLiteral("lastOpenedFile"), QStringLiteral("{}"));
        });
        QCOMPARE(LibraryRows::position(db, QStringLiteral("Tập 1.mkv")), std::optional<double>(61));
        // An unknown file gives no value rather than 0, so it cannot be taken for a film stopped
        // at its start.
        QCOMPARE(LibraryRows::position(db, QStringLiteral("other.mkv")), std::nullopt);
        QCOMPARE(LibraryRows::progress(db, QStringLiteral("Tập 1.mkv")), std::optional<ReadingProgress>(progress));
        QCOMPARE(LibraryRows::progress(db, QStringLiteral("broken.mkv")), std::nullopt);
        // Asking for several names leaves out both the broken and the unknown one, instead of
        // returning empty entries for them.
        const auto found = LibraryRows::progressOf(db, {QStringLiteral("Tập 1.mkv"), QStringLiteral("broken.mkv"),
                                                        QStringLiteral("other.mkv")});
        QCOMPARE(found.keys(), QStringList{QStringLiteral("Tập 1.mkv")});

        // Clears positions and plain values alike, not just the lists of films and groups.
        db.write([&] { LibraryRows::clearAll(db); });
        QCOMPARE(LibraryRows::position(db, QStringLiteral("Tập 1.mkv")), std::nullopt);
        QCOMPARE(LibraryRows::value(db, QStringLiteral("lastOpenedFile")), std::nullopt);
    }

    // Two connections (two processes in the program) writing at once both keep what they add.
    void writersTakeTurns()
    {
        // Opened before the thread starts, so the store is already set up when the second
        // connection arrives.
        LibraryDatabase first(path());
        QList<MediaFile> left, right;
        for (int i = 0; i < 200; ++i) {
            left.append(film(QStringLiteral("left %1.mkv").arg(i)));
            right.append(film(QStringLiteral("right %1.mkv").arg(i)));
        }
        QThread *other = QThread::create([&] {
            // Created inside the thread, because a Qt SQL connection may only be used from the
            // thread that made it.
            LibraryDatabase second(path());
            for (const MediaFile &f : right)
                second.write([&] { LibraryRows::addMissingFiles(second, {f}); });
        });
        other->start();
        // One transaction per film makes the two writers compete for the lock up to 200 times
        // each, rather than once.
        for (const MediaFile &f : left)
            first.write([&] { LibraryRows::addMissingFiles(first, {f}); });
        // The thread has to end before it is deleted, and before the locals its lambda refers to
        // go out of scope.
        QVERIFY(other->wait(30000));
        delete other;
        // 200 films from each side; a smaller number would mean that a write was lost.
        QCOMPARE(first.read([&] { return LibraryRows::readLists(first); }).files.size(), 400);
    }

    void aStoreOfANewerVersionIsRefused()
    {
        {
            LibraryDatabase db(path());
            // user_version is a number in the SQLite file header that is left to the application.
            // The inner block closes this connection, so the next one reads the number afresh from
            // the file.
            db.execute(QStringLiteral("PRAGMA user_version=99"));
        }
        try {
            LibraryDatabase db(path());
            QFAIL("a newer store was opened");
        } catch (const LibraryDatabaseError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("newer version")), e.what());
        }
    }

    void aFileThatIsNoStoreIsReportedWithItsName()
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes lack the header of an SQLite file. An empty file would not do here, since
        // SQLite takes it for a new database.
        file.write(QByteArray(8192, 'x'));
        file.close();
        try {
            LibraryDatabase db(path());
            QFAIL("a file that is no store was opened");
        } catch (const LibraryDatabaseError &e) {
            // The message must hold the full path, so that a user can tell which file is meant.
            QVERIFY2(QString::fromUtf8(e.what()).contains(path()), e.what());
        }
    }
};

QTEST_GUILESS_MAIN(LibraryRowsTest)
#include "LibraryRowsTest.moc"
