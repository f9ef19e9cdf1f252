import QtQuick
import QtQuick.Dialogs
import Ciravo

// The system file picker for local videos: any file type, several at a time. Of the chosen files it
// keeps those whose extension is a video format, in the picker's order; cancelling gives none.
Item {
    id: picker
    signal picked(var paths)

    readonly property var videoExtensions: ["mp4", "mkv", "avi", "mov", "m3u8", "m4v", "ts"]

    // The local paths among the chosen addresses whose text after the last "." is a video format.
    function videoPathsOf(urls) {
        const paths = []
        for (let i = 0; i < urls.length; ++i) {
            const path = PickedFiles.localPathOf(urls[i].toString())
            const dot = path.lastIndexOf(".")
            if (dot < 0)
                continue
            if (videoExtensions.indexOf(path.substring(dot + 1).toLowerCase()) >= 0)
                paths.push(path)
        }
        return paths
    }

    function open() {
        dialog.open()
    }

    FileDialog {
        id: dialog
        title: Strings.addFiles
        fileMode: FileDialog.OpenFiles
        onAccepted: picker.picked(picker.videoPathsOf(selectedFiles))
        onRejected: picker.picked([])
    }
}
