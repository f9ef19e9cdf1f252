// The move of a library that an earlier version kept in its preferences file into the library's
// store: from a real earlier-version profile (tests/fixtures/library/earlier-profile), every
// record comes across with its stored text, the unreadable ones too; the keys leave the
// preferences only once the store has committed, and a move cut short is finished, not repeated.

#include "TestPaths.h"
#include "core/library/LegacyLibraryMove.h"
#include "core/library/LibraryRows.h"
#include "core/library/StoredLibrary.h"
#include "core/storage/PreferencesStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kFixture = QStringLiteral(CIRAVO_FIXTURES_DIR "/library/earlier-profile/preferences.json");

QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Each element of a stored list as its text: a string as it is, anything else as its JSON.
QStringList elementTexts(const QJsonValue &list)
{
    QStringList texts;
    for (const QJsonValue &e : list.toArray()) {
        if (e.isString()) {
            texts.append(e.toString());
        } else {
            const QByteArray wrapped = QJsonDocument(QJsonArray{e}).toJson(QJsonDocument::Compact);
            texts.append(QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2)));
        }
    }
    return texts;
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

        // The preferences keep every setting and nothing of the library.
        QJsonObject settings = before;
        for (const QString &key : before.keys()) {
            if (key == u"savedMovieFiles" || key == u"savedTvGroups" || key == u"recentEntries" || key == u"lastOpenedFile"
                || key == u"lastOpenedProgress" || key.startsWith(u"video_pos_") || key.startsWith(u"reading_progress_"))
                settings.remove(key);
        }
        QVERIFY(!settings.isEmpty());
        QCOMPARE(readObject(prefsPath()), settings);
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
