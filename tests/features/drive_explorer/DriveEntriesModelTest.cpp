// The rows of a drive folder: folders before files, format labels, size texts, ticks and pages.

#include "core/models/MediaGroup.h"
#include "features/drive_explorer/DriveEntriesModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a video row whose id is derived from its path, so two calls with the same name give the
// same id. The format is not read from the name: a file called "c.mp4" is mkv unless the caller
// passes mp4.
MediaFile file(const QString &name, qint64 size, FileFormat format = FileFormat::mkv)
{
    MediaFile f;
    f.path = QStringLiteral("webdav:/") + name;
    f.id = MediaGroup::idFromPath(f.path);
    f.name = name;
    f.size = size;
    f.format = format;
    return f;
}

MediaGroup folder(const QString &name)
{
    MediaGroup g;
    g.folderPath = QStringLiteral("webdav:/") + name;
    g.id = MediaGroup::idFromPath(g.folderPath);
    g.name = name;
    return g;
}

// Reads a row as text. An invalid QVariant also turns into an empty string here, so a check that a
// row has no data at all must call data() directly and test isValid().
QString role(const DriveEntriesModel &model, int row, DriveEntriesModel::Role r)
{
    return model.data(model.index(row), r).toString();
}

} // namespace

class DriveEntriesModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The enum travels through the table as an int, and formatLabels() casts it back before asking
    // for the label.
    void formatLabels_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("label");
        QTest::newRow("mp4") << int(FileFormat::mp4) << "MP4";
        QTest::newRow("mkv") << int(FileFormat::mkv) << "MKV";
        QTest::newRow("avi") << int(FileFormat::avi) << "AVI";
        QTest::newRow("mov") << int(FileFormat::mov) << "MOV";
        // The one label here that is not the enum name in upper case.
        QTest::newRow("m3u8") << int(FileFormat::m3u8) << "HLS";
        QTest::newRow("m4v") << int(FileFormat::m4v) << "M4V";
        QTest::newRow("ts") << int(FileFormat::ts) << "TS";
    }
    void formatLabels()
    {
        QFETCH(int, format);
        QFETCH(QString, label);
        QCOMPARE(DriveEntriesModel::formatLabel(FileFormat(format)), label);
    }

    // The size line: none for an unknown size, else KB below 1 MiB, MB with one decimal below
    // 1 GiB, GB with one decimal from there.
    void sizeTexts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown") << qint64(0) << "";
        QTest::newRow("negative") << qint64(-5) << "";
        // The number is rounded to the nearest KB: 500 / 1024 is 0.49, which gives 0.
        QTest::newRow("bytes") << qint64(500) << "0 KB";
        QTest::newRow("kilobytes") << qint64(1048575) << "1024 KB";
        QTest::newRow("one mebibyte") << qint64(1048576) << "1.0 MB";
        // The unit is chosen from the byte count before rounding. One byte short of 1 GiB is still
        // MB, and 1023.999999 then rounds up to 1024.0 instead of moving on to "1.0 GB".
        QTest::newRow("just under a gibibyte") << qint64(1073741823) << "1024.0 MB";
        QTest::newRow("one gibibyte") << qint64(1073741824) << "1.0 GB";
        // The qint64 factor keeps the product in 64 bits: 5 GiB plus half a GiB (536870912 bytes)
        // makes 5.5.
        QTest::newRow("large") << qint64(5) * 1073741824 + 536870912 << "5.5 GB";
    }
    void sizeTexts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        DriveEntriesModel model;
        model.reset({}, {file("a.mkv", bytes)}, {});
        QCOMPARE(role(model, 0, DriveEntriesModel::SizeTextRole), text);
    }

    void foldersComeFirstAndPagesKeepThatOrder()
    {
        DriveEntriesModel model;
        model.reset({folder("F1")}, {file("a.mkv", 1), file("b.mkv", 1)}, {});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(role(model, 0, DriveEntriesModel::KindRole), "folder");
        QCOMPARE(role(model, 0, DriveEntriesModel::FormatRole), "");
        QCOMPARE(role(model, 1, DriveEntriesModel::KindRole), "file");

        // A further page: its folder goes after the folders, its file after the files.
        const MediaFile c = file("c.mp4", 1, FileFormat::mp4);
        // The third argument holds the ids that are already ticked, so c arrives selected. F2 is
        // inserted at row 1 and pushes a.mkv and b.mkv down to rows 2 and 3, while c lands at row
        // 4.
        model.append({folder("F2")}, {c}, {c.id});
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names.append(role(model, row, DriveEntriesModel::NameRole));
        QCOMPARE(names, (QStringList{"F1", "F2", "a.mkv", "b.mkv", "c.mp4"}));
        QVERIFY(model.isFolder(1));
        QVERIFY(model.isFile(2));
        QCOMPARE(model.fileAt(4).id, c.id);
        QCOMPARE(model.data(model.index(4), DriveEntriesModel::SelectedRole).toBool(), true);
        // With five rows, -1 and 5 lie just outside the list on either side. Both must answer
        // false.
        QVERIFY(!model.isFolder(-1));
        QVERIFY(!model.isFile(5));
        QVERIFY(!model.data(model.index(7), DriveEntriesModel::NameRole).isValid());
    }

    void tickChangesOnlyItsRow()
    {
        DriveEntriesModel model;
        const MediaFile b = file("b.mkv", 1);
        model.reset({folder("F1")}, {file("a.mkv", 1), b}, {});
        // The spy is attached after reset(), so it counts only what setSelected() emits.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setSelected(b.id, true);
        QCOMPARE(changed.count(), 1);
        // The first argument of the first signal is the top left index. F1 is row 0 and a.mkv row
        // 1, so b.mkv is row 2.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
        QVERIFY(model.data(model.index(2), DriveEntriesModel::SelectedRole).toBool());
        QVERIFY(!model.data(model.index(1), DriveEntriesModel::SelectedRole).toBool());
        model.setSelected(b.id, false);
        QVERIFY(!model.data(model.index(2), DriveEntriesModel::SelectedRole).toBool());
    }
};

QTEST_GUILESS_MAIN(DriveEntriesModelTest)
#include "DriveEntriesModelTest.moc"
