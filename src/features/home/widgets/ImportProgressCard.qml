import QtQuick
import QtQuick.Controls
import Ciravo

// How far the copy of picked local files has come; shown while a large file is being copied.
Rectangle {
    id: card
    property var progress: null // LocalImport
    readonly property bool large: progress !== null && progress.totalBytes >= 64 * 1024 * 1024

    visible: progress !== null && progress.running && large
    width: 360
    height: 64
    radius: 14
    color: Theme.surface
    border.width: 1
    border.color: Theme.border
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Strings.importingFiles

    Column {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 8
        Item {
            width: parent.width
            height: 16
            Text {
                anchors.left: parent.left
                anchors.right: percent.left
                anchors.rightMargin: 8
                text: Strings.importingFiles + " · " + (card.progress ? card.progress.currentName : "")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 13
                elide: Text.ElideMiddle
            }
            Text {
                id: percent
                anchors.right: parent.right
                text: Math.round((card.progress ? card.progress.fraction : 0) * 100) + "%"
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.bold: true
            }
        }
        Rectangle {
            width: parent.width
            height: 4
            radius: 2
            color: Theme.border
            Rectangle {
                width: parent.width * (card.progress ? card.progress.fraction : 0)
                height: parent.height
                radius: 2
                color: Theme.accent
            }
        }
    }
}
