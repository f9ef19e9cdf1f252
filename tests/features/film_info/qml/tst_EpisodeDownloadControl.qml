import QtQuick
import QtQuick.Controls
import QtTest
import Ciravo

Item {
    id: root
    width: 480
    height: 360

    Component { id: controlComponent; EpisodeDownloadControl {} }

    TestCase {
        name: "EpisodeDownloadControl"
        when: windowShown

        SignalSpy { id: messages; signalName: "message" }

        function make(json) {
            const control = createTemporaryObject(controlComponent, root, { fileJson: json })
            messages.clear()
            messages.target = control
            return control
        }

        function test_looksForACopyFirst() {
            const control = make(fixture.freshJson("first-look"))
            tryCompare(control, "status", EpisodeDownloadState.Idle)
            compare(control.Accessible.name, Strings.downloadFile)
        }

        function test_aFileThatCannotBeDownloadedSaysSo() {
            const control = make(fixture.localJson)
            tryCompare(control, "status", EpisodeDownloadState.Idle)
            mouseClick(control)
            compare(messages.count, 1)
            compare(messages.signalArguments[0][0], "File này không hỗ trợ tải offline")
            compare(messages.signalArguments[0][1], 4000)
            compare(control.status, EpisodeDownloadState.Idle)
        }

        function test_downloadsThenOffersToDelete() {
            const control = make(fixture.smallJson)
            tryCompare(control, "status", EpisodeDownloadState.Idle)
            mouseClick(control)
            tryCompare(control, "status", EpisodeDownloadState.Downloaded, 10000)
            compare(control.progress, 1)
            verify(fixture.hasOfflineKey(fixture.smallJson))
            compare(control.Accessible.name, Strings.delete)
            compare(messages.count, 0)

            // The next control for the same file finds the copy.
            const again = make(fixture.smallJson)
            tryCompare(again, "status", EpisodeDownloadState.Downloaded)
        }

        function test_cancellingLeavesNothingAndSaysNothing() {
            const control = make(fixture.slowJson)
            tryCompare(control, "status", EpisodeDownloadState.Idle)
            mouseClick(control)
            tryCompare(control, "status", EpisodeDownloadState.Downloading)
            tryVerify(function() { return control.progress > 0 }, 10000)
            compare(control.Accessible.name, Strings.cancel)
            const before = control.progress
            tryVerify(function() { return control.progress > before }, 10000) // it only rises
            mouseClick(control)
            tryCompare(control, "status", EpisodeDownloadState.Idle)
            compare(control.progress, 0)
            compare(messages.count, 0)
            verify(!fixture.hasOfflineKey(fixture.slowJson))
            tryVerify(function() { return fixture.partFiles() === 0 }, 10000)
        }

        function test_goingAwayWhileDownloadingCancels() {
            const control = make(fixture.slowJson)
            tryCompare(control, "status", EpisodeDownloadState.Idle)
            control.tap()
            tryVerify(function() { return control.progress > 0 }, 10000)
            control.destroy()
            tryVerify(function() { return fixture.partFiles() === 0 }, 10000)
            verify(!fixture.hasOfflineKey(fixture.slowJson))
        }

        function test_deletingAsksFirst() {
            const control = make(fixture.downloadedJson)
            tryCompare(control, "status", EpisodeDownloadState.Downloaded)
            mouseClick(control)
            const dialog = control.deleteDialog
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Xóa file offline?")
            compare(dialog.contentItem.text, "Xóa bản tải về của \"Phim đã tải\"?")
            dialog.reject()
            tryCompare(dialog, "visible", false)
            compare(control.status, EpisodeDownloadState.Downloaded)

            mouseClick(control)
            tryCompare(dialog, "opened", true)
            dialog.accept()
            tryCompare(control, "status", EpisodeDownloadState.Idle)
            verify(!fixture.hasOfflineKey(fixture.downloadedJson))
        }
    }
}
