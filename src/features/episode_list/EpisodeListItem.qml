import QtQuick
import QtQuick.Controls
import Ciravo

// One row of the plain episode list: the number in a small box, the title with its size, the
// format badge, the download control and a play mark. Takes the keyboard focus (highlighted);
// Enter, the keypad's Enter and Select play it like a click.
AppItemDelegate {
    id: row
    property int number: 1
    property string title
    property string size
    property string format
    property string fileId
    property alias trailing: trailingSlot.data
    signal playRequested()

    height: 64
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    onClicked: row.playRequested()
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select) {
            event.accepted = true
            row.playRequested()
        }
    }
    background: Rectangle {
        color: row.activeFocus ? Theme.accentTint : row.hovered ? Theme.hover : Theme.none
        border.width: row.activeFocus ? 1 : 0
        border.color: Theme.accent
    }
    contentItem: Item {
        Rectangle {
            id: numberBox
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 28
            radius: 6
            color: Theme.container
            Label { anchors.centerIn: parent; text: row.number; color: Theme.text; font: Theme.bodyBold }
        }
        Column {
            anchors.left: numberBox.right
            anchors.leftMargin: 12
            anchors.right: formatBadge.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                width: parent.width
                text: row.title
                color: Theme.text
                font: Theme.body
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                visible: row.size.length > 0
                text: row.size
                color: Theme.textMuted
                font: Theme.bodySmall
            }
        }
        FormatBadge {
            id: formatBadge
            anchors.right: trailingSlot.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.format
        }
        Item {
            id: trailingSlot
            anchors.right: playMark.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
        Icon {
            id: playMark
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            name: "play-circle"
            color: Theme.accent
            size: 24
        }
    }
}
