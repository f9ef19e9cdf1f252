import QtQuick
import QtQuick.Controls
import Ciravo

// A folder of the explorer: a tinted square with a folder icon, the name on one line (a tap opens
// the folder), a chevron (opens it too) and a check box that ticks the folder.
Item {
    id: row
    property string name
    property bool selected: false
    signal openRequested()
    signal toggleRequested()

    implicitHeight: 60

    Rectangle {
        anchors.fill: parent
        color: openArea.containsMouse ? Theme.hover : Theme.none
    }

    Rectangle {
        id: badge
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 8
        color: Theme.accentTint
        Icon { anchors.centerIn: parent; name: "folder"; color: Theme.accent; size: 22 }
    }

    MouseArea {
        id: openArea
        anchors.left: badge.right
        anchors.right: box.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.openRequested()
        Accessible.role: Accessible.Button
        Accessible.name: row.name
        Accessible.onPressAction: row.openRequested()

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.name
            font: Theme.body
            color: Theme.text
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Icon {
            id: chevron
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron-right"
            color: Theme.textSecondary
            size: 20
        }
    }

    AppCheckBox {
        id: box
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        checked: row.selected
        onToggled: row.toggleRequested()
        Accessible.name: row.name
    }
}
