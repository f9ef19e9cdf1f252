import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ciravo

// One offline copy: its thumbnail (or a film icon), title, format and size, and play and delete
// buttons.
Rectangle {
    id: rowItem

    // {id, title, details, thumbnail}
    property var row
    signal play()
    signal remove()

    objectName: "downloadRow_" + row.id
    implicitHeight: 64
    radius: 10
    color: hover.hovered ? Theme.container : Theme.none
    Accessible.role: Accessible.ListItem
    Accessible.name: row.title
    Accessible.description: row.details

    HoverHandler { id: hover }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 4
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            radius: 8
            color: Theme.accentTint
            clip: true
            Image {
                id: picture
                anchors.fill: parent
                source: rowItem.row.thumbnail
                visible: source.toString().length > 0 && status === Image.Ready
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize: Qt.size(96, 96)
            }
            Icon {
                anchors.centerIn: parent
                visible: !picture.visible
                name: "film"
                size: 22
                color: Theme.accent
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: rowItem.row.title
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.text
                font: Theme.bodyBold
            }
            Label {
                Layout.fillWidth: true
                text: rowItem.row.details
                elide: Text.ElideRight
                color: Theme.textMuted
                font: Theme.bodySmall
            }
        }

        AppToolButton {
            objectName: "downloadPlay"
            icon.source: "image://icon/play?" + Theme.text
            icon.color: Theme.text
            icon.width: 22
            icon.height: 22
            ToolTip.visible: hovered
            ToolTip.text: Strings.playFile
            Accessible.name: Strings.playFile
            onClicked: rowItem.play()
        }
        AppToolButton {
            objectName: "downloadDelete"
            icon.source: "image://icon/delete?" + Theme.accent
            icon.color: Theme.accent
            icon.width: 20
            icon.height: 20
            ToolTip.visible: hovered
            ToolTip.text: Strings.delete
            Accessible.name: Strings.delete
            onClicked: rowItem.remove()
        }
    }
}
