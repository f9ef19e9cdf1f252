// The rows that record offline copies: one per id, each side kept on its own, and a copy found gone
// forgotten only while its row still names that copy (a download may have finished meanwhile).

#include "core/library/OfflineCopyRows.h"

#include <QTemporaryDir>
#include <QTest>

class OfflineCopyRowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so that even without cleanup() the database would be closed before its
    // folder is deleted.
    std::unique_ptr<LibraryDatabase> m_db;

    std::optional<OfflineCopyRows::Row> find(const QString &id) { return OfflineCopyRows::find(*m_db, id); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<LibraryDatabase>(m_dir->filePath(QStringLiteral("library.sqlite")));
    }
    void cleanup()
    {
        // The database goes first, since some platforms refuse to delete a file that is still
        // open.
        m_db.reset();
        m_dir.reset();
    }

    void eachSideIsKeptOnItsOwn()
    {
        // The record is text that does not parse as JSON, yet it has to come back unchanged: the
        // rows store it without reading it. The new row has no path until putPath adds one.
        OfflineCopyRows::putRecord(*m_db, "a", "{broken");
        QVERIFY(!find("a")->path);
        OfflineCopyRows::putPath(*m_db, "a", "/d/a.mkv");
        QCOMPARE(find("a")->record, std::optional<QString>("{broken"));
        QCOMPARE(find("a")->path, std::optional<QString>("/d/a.mkv"));

        // put() replaces both sides at once, where the two calls above changed one side each.
        OfflineCopyRows::put(*m_db, "a", "/d/a2.mkv", "{}");
        QCOMPARE(find("a")->path, std::optional<QString>("/d/a2.mkv"));
        QCOMPARE(find("a")->record, std::optional<QString>("{}"));
        OfflineCopyRows::put(*m_db, "b", "/d/b.mkv", "{}");
        // "a" was written three times and still counts as one row. The checks go by position, so
        // they also hold all() to giving "a" before "b".
        const QList<OfflineCopyRows::Row> rows = OfflineCopyRows::all(*m_db);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).id, QStringLiteral("a"));
        QCOMPARE(rows.at(1).id, QStringLiteral("b"));
    }

    void aCopyFoundGoneIsForgottenOnlyWhileTheRowNamesIt()
    {
        // The row already names new.mkv when old.mkv is reported gone, as after a download that
        // finished in between. forgetPath() answers false, and neither call may touch the row.
        OfflineCopyRows::put(*m_db, "a", "/d/new.mkv", "{}");
        QVERIFY(!OfflineCopyRows::forgetPath(*m_db, "a", "/d/old.mkv"));
        OfflineCopyRows::forgetCopyAt(*m_db, "a", "/d/old.mkv");
        QCOMPARE(find("a")->path, std::optional<QString>("/d/new.mkv"));

        QVERIFY(OfflineCopyRows::forgetPath(*m_db, "a", "/d/new.mkv"));
        QVERIFY(find("a")); // the record stays
        QVERIFY(!find("a")->path);

        // This row has a path and no record, so clearing the path removes the row, unlike "a"
        // above, which its record keeps alive.
        OfflineCopyRows::putPath(*m_db, "b", "/d/b.mkv");
        QVERIFY(OfflineCopyRows::forgetPath(*m_db, "b", "/d/b.mkv"));
        QVERIFY(!find("b")); // nothing left to record

        // Given the matching path, forgetCopyAt() drops the whole row including the record, where
        // forgetPath() would have kept it.
        OfflineCopyRows::put(*m_db, "c", "/d/c.mkv", "{}");
        OfflineCopyRows::forgetCopyAt(*m_db, "c", "/d/c.mkv");
        QVERIFY(!find("c"));
    }
};

QTEST_GUILESS_MAIN(OfflineCopyRowsTest)
#include "OfflineCopyRowsTest.moc"
