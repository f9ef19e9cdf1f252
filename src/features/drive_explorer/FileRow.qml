import QtQuick
import QtQuick.Controls
import Ciravo

// A video file of the explorer: a tinted square with the format ("MKV", "HLS", ...), the name on
// one line, the size under it when known, and a check box. A tap anywhere on the row ticks it.
// A check delegate so that screen readers meet a check box from the start (Qt 6.4 exposes an item
// delegate as a list item whatever role it is given); the explorer, not the control, keeps the tick.
AppCheckDelegate {
    id: row
    property string name
    property string formatLabel
    property string sizeText
    property bool selected: false
    signal toggleRequested()

    implicitHeight: 60
    padding: 0
    checkable: false
    checked: selected
    indicator: null
    onClicked: row.toggleRequested()

    Accessible.name: name

    background: Rectangle { color: row.hovered ? Theme.hover : Theme.none }

    contentItem: Item {
        Rectangle {
            id: badge
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 8
            color: Theme.accentTint
            Text {
                anchors.centerIn: parent
                text: row.formatLabel
                font: Theme.label
                color: Theme.accent
            }
        }
        Column {
            anchors.left: badge.right
            anchors.leftMargin: 12
            anchors.right: box.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: row.name
                font: Theme.body
                color: Theme.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                width: parent.width
                visible: row.sizeText.length > 0
                text: row.sizeText
                font: Theme.bodySmall
                color: Theme.textSecondary
            }
        }
        AppCheckBox {
            id: box
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            checked: row.selected
            onToggled: row.toggleRequested()
            Accessible.ignored: true // the row itself is the check box
        }
    }
}
