// The move of a library that an earlier version kept in its preferences file into the library's
// store: from a real earlier-version profile (tests/fixtures/library/earlier-profile), every
// record comes across with its stored text, the unreadable ones too, and so does every record of
// an offline copy; the keys leave the
// preferences only once the store has committed, and a move cut short is finished, not repeated.

#include "TestPaths.h"
#include "core/library/LegacyLibraryMove.h"
#include "core/library/LibraryRows.h"
#include "core/library/OfflineCopyRows.h"
#include "core/library/StoredLibrary.h"
#include "core/library/StoredListTexts.h"
#include "core/storage/PreferencesStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

using StoredListTexts::elementTexts;
using StoredListTexts::textOf;

const QString kFixture = QStringLiteral(CIRAVO_FIXTURES_DIR "/library/earlier-profile/preferences.json");

QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QStringList storedTexts(LibraryDatabase &db, const QString &table)
{
    QSqlQuery query = db.prepare(QStringLiteral("SELECT json FROM %1 ORDER BY seq").arg(table));
    db.run(query);
    QStringList texts;
    while (query.next())
        texts.append(query.value(0).toString());
    return texts;
}

template <typename Record>
QStringList readableForms(const QStringList &texts)
{
    QStringList forms;
    for (const QString &text : texts) {
        if (auto record = Record::fromJsonString(text))
            forms.append(record->toJsonString());
    }
    return forms;
}

template <typename Record>
QStringList formsOf(const QList<Record> &records)
{
    QStringList forms;
    for (const Record &r : records)
        forms.append(r.toJsonString());
    return forms;
}

} // namespace

class LegacyLibraryMoveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString prefsPath() const { return m_dir->filePath(QStringLiteral("preferences.json")); }
    QString storePath() const { return m_dir->filePath(QStringLiteral("library.sqlite")); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QFile::copy(kFixture, prefsPath()));
        QFile::setPermissions(prefsPath(), QFile::ReadOwner | QFile::WriteOwner);
    }
    void cleanup() { m_dir.reset(); }

    void everyRecordOfAnEarlierProfileComesAcross()
    {
        const QJsonObject before = readObject(kFixture);
        QVERIFY(before.contains(QStringLiteral("savedMovieFiles")));
        {
            PreferencesStore prefs(prefsPath());
            const auto db = StoredLibrary::open(storePath(), &prefs);
            prefs.flush();
        }
        LibraryDatabase db(storePath());

        // Films and groups: every stored text in its place, the unreadable ones as they came.
        const QStringList fileTexts = elementTexts(before.value(QStringLiteral("savedMovieFiles")));
        const QStringList groupTexts = elementTexts(before.value(QStringLiteral("savedTvGroups")));
        QCOMPARE(storedTexts(db, QStringLiteral("library_files")), fileTexts);
        QCOMPARE(storedTexts(db, QStringLiteral("library_groups")), groupTexts);
        const LibraryRows::Lists lists = db.read([&] { return LibraryRows::readLists(db); });
        QCOMPARE(formsOf(lists.files), readableForms<MediaFile>(fileTexts));
        QCOMPARE(formsOf(lists.groups), readableForms<MediaGroup>(groupTexts));
        QVERIFY(lists.files.size() >= 30);
        QVERIFY(lists.files.size() < fileTexts.size()); // the fixture holds unreadable ones too
        QVERIFY(lists.groups.size() < groupTexts.size());

        const QStringList recentTexts = elementTexts(before.value(QStringLiteral("recentEntries")));
        QCOMPARE(formsOf(db.read([&] { return LibraryRows::readRecentEntries(db); })), readableForms<RecentEntry>(recentTexts));
        QCOMPARE(LibraryRows::value(db, QStringLiteral("lastOpenedFile")), before.value(QStringLiteral("lastOpenedFile")).toString());

        // Per file: every position and progress.
        int positions = 0, progress = 0;
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (it.key().startsWith(QStringLiteral("video_pos_"))) {
                ++positions;
                QCOMPARE(LibraryRows::position(db, it.key().mid(10)), std::optional<double>(it.value().toDouble()));
            } else if (it.key().startsWith(QStringLiteral("reading_progress_"))) {
                ++progress;
                QSqlQuery query = db.prepare(QStringLiteral("SELECT json FROM reading_progress WHERE name = ?"));
                query.bindValue(0, it.key().mid(17));
                db.run(query);
                QVERIFY2(query.next(), qPrintable(it.key()));
                QCOMPARE(query.value(0).toString(), it.value().toString());
            }
        }
        QVERIFY(positions > 0 && progress > 0);

        // Offline copies: one row per id, its path and its record's text as they came.
        QMap<QString, OfflineCopyRows::Row> expected;
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (it.key().startsWith(QStringLiteral("offline_meta_"))) {
                const QString id = it.key().mid(13);
                expected[id].id = id;
                expected[id].record = textOf(it.value());
            } else if (it.key().startsWith(QStringLiteral("offline_"))) {
                const QString id = it.key().mid(8);
                expected[id].id = id;
                expected[id].path = it.value().toString();
            }
        }
        const QList<OfflineCopyRows::Row> copies = db.read([&] { return OfflineCopyRows::all(db); });
        QCOMPARE(copies.size(), expected.size());
        for (const OfflineCopyRows::Row &copy : copies) {
            QVERIFY2(expected.contains(copy.id), qPrintable(copy.id));
            QCOMPARE(copy.path, expected.value(copy.id).path);
            QCOMPARE(copy.record, expected.value(copy.id).record);
        }
        // The fixture holds a readable record, unreadable ones, and copies without either side.
        QVERIFY(std::any_of(copies.cbegin(), copies.cend(), [](const auto &c) { return c.record && MediaFile::fromJsonString(*c.record); }));
        QVERIFY(std::any_of(copies.cbegin(), copies.cend(), [](const auto &c) { return c.record && !MediaFile::fromJsonString(*c.record); }));
        QVERIFY(std::any_of(copies.cbegin(), copies.cend(), [](const auto &c) { return !c.record; }));
        QVERIFY(std::any_of(copies.cbegin(), copies.cend(), [](const auto &c) { return !c.path; }));

        // The preferences keep every setting and nothing of the library.
        QJsonObject settings = before;
        for (const QString &key : before.keys()) {
            if (key == u"savedMovieFiles" || key == u"savedTvGroups" || key == u"recentEntries" || key == u"lastOpenedFile"
                || key == u"lastOpenedProgress" || key.startsWith(u"video_pos_") || key.startsWith(u"reading_progress_")
                || key.startsWith(u"offline_"))
                settings.remove(key);
        }
        QVERIFY(!settings.isEmpty());
        QCOMPARE(readObject(prefsPath()), settings);
    }

    // A store that already holds the library (moved by a version that left the records of offline
    // copies in the preferences) takes those records in, and only those.
    void recordsOfOfflineCopiesLeftBehindByAnEarlierMoveComeAcross()
    {
        const QJsonObject before = readObject(kFixture);
        {
            LibraryDatabase db(storePath());
            db.write([&] { LibraryRows::setValue(db, QStringLiteral("store.movedFromPreferences"), QStringLiteral("1")); });
        }
        {
            PreferencesStore prefs(prefsPath());
            const auto db = StoredLibrary::open(storePath(), &prefs);
            prefs.flush();
            QVERIFY(storedTexts(*db, QStringLiteral("library_files")).isEmpty()); // moved before: not again
            const auto kept = OfflineCopyRows::find(*db, QStringLiteral("file-000-14184"));
            QVERIFY(kept);
            QCOMPARE(kept->path, std::optional<QString>(before.value(QStringLiteral("offline_file-000-14184")).toString()));
            QCOMPARE(kept->record, std::optional<QString>(before.value(QStringLiteral("offline_meta_file-000-14184")).toString()));
            QCOMPARE(db->read([&] { return OfflineCopyRows::all(*db); }).size(), 4);
        }
        const QJsonObject after = readObject(prefsPath());
        for (const QString &key : after.keys())
            QVERIFY2(!key.startsWith(u"offline_"), qPrintable(key));
    }

    // Killed after the store committed and before the preferences were written: the next start
    // removes the keys and moves nothing twice.
    void aMoveCutShortAfterItsCommitIsFinished()
    {
        {
            PreferencesStore prefs(prefsPath());
            LibraryDatabase db(storePath());
            QVERIFY(LegacyLibraryMove::moveInto(db, LegacyLibraryMove::take(prefs)));
            prefs.setReadOnly(true); // the process ends here
        }
        QStringList texts;
        {
            LibraryDatabase db(storePath());
            texts = storedTexts(db, QStringLiteral("library_files"));
            // Changed after the move: a start must not bring the old record back.
            LibraryRows::Lists lists = db.read([&] { return LibraryRows::readLists(db); });
            db.write([&] { LibraryRows::dropFiles(db, {lists.files.first().id}); });
            texts.removeOne(lists.files.first().toJsonString());
        }
        QVERIFY(readObject(prefsPath()).contains(QStringLiteral("savedMovieFiles")));
        {
            PreferencesStore prefs(prefsPath());
            const auto db = StoredLibrary::open(storePath(), &prefs);
            prefs.flush();
            QCOMPARE(storedTexts(*db, QStringLiteral("library_files")), texts);
        }
        QVERIFY(!readObject(prefsPath()).contains(QStringLiteral("savedMovieFiles")));
    }

    // A move that fails part way leaves nothing of it in the store and the preferences whole.
    void aMoveThatFailsChangesNothing()
    {
        const QByteArray before = [&] {
            QFile f(prefsPath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        {
            LibraryDatabase db(storePath());
            // The store refuses the groups: the films written before them must go too.
            db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON library_groups BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        {
            PreferencesStore prefs(prefsPath());
            QVERIFY_THROWS_EXCEPTION(LibraryDatabaseError, StoredLibrary::open(storePath(), &prefs));
            prefs.flush();
        }
        LibraryDatabase db(storePath());
        QVERIFY(storedTexts(db, QStringLiteral("library_files")).isEmpty());
        QCOMPARE(LibraryRows::value(db, QStringLiteral("store.movedFromPreferences")), std::nullopt);
        QFile after(prefsPath());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }
};

QTEST_GUILESS_MAIN(LegacyLibraryMoveTest)
#include "LegacyLibraryMoveTest.moc"
