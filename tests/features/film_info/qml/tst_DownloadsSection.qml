import QtQuick
import QtQuick.Controls
import QtTest
import Ciravo

Item {
    id: root
    width: 560
    height: 480

    Component { id: sectionComponent; DownloadsSection { width: 520 } }

    TestCase {
        name: "DownloadsSection"
        when: windowShown

        function rowsOf(section) {
            return section.model.rows.map(function(r) { return r.title })
        }

        function test_listsEveryCopyWithItsTotal() {
            const section = createTemporaryObject(sectionComponent, root)
            tryCompare(section.model, "loading", false)
            const titles = rowsOf(section)
            verify(section.model.count >= 1, JSON.stringify(titles) + " " + section.model.failed)
            verify(titles.indexOf("Phim đã tải") >= 0, titles)
            const kept = section.model.rows[titles.indexOf("Phim đã tải")]
            compare(kept.details, "MKV · 3.0 MB")
            compare(kept.thumbnail, "")
            compare(section.model.totalSizeText.length > 0, true)
        }

        function test_playHandsTheRecordToThePlayer() {
            const section = createTemporaryObject(sectionComponent, root)
            tryCompare(section.model, "loading", false)
            const row = section.model.rows[0]
            compare(section.model.play(row.id), "/video-player/" + row.id)
            verify(VideoPlayerRegistry.contains(row.id))
            compare(section.model.play("unknown"), "")
        }

        function test_deleteRemovesTheRowAtOnce() {
            // A copy of its own, made through the control, then deleted from the section.
            const section = createTemporaryObject(sectionComponent, root)
            tryCompare(section.model, "loading", false)
            const before = section.model.count
            const control = createTemporaryObject(Qt.createComponent("qrc:/qt/qml/Ciravo/features/film_info/EpisodeDownloadControl.qml"),
                                                  root, { fileJson: fixture.smallJson })
            tryCompare(control, "status", 1)
            if (control.status === EpisodeDownloadState.Idle)
                control.tap()
            tryCompare(control, "status", EpisodeDownloadState.Downloaded, 10000)
            tryCompare(section.model, "count", before + 1)
            section.model.remove(fixture.idOf(fixture.smallJson))
            tryCompare(section.model, "count", before)
            verify(!fixture.hasOfflineKey(fixture.smallJson))
        }
    }
}
