import QtQuick
import QtQuick.Controls
import Ciravo

// One choice of a track sheet: an optional format badge, the label, a check mark when current.
AppItemDelegate {
    id: row
    property string label
    property string badge
    property bool current
    width: parent ? parent.width : 0
    height: 48
    Accessible.name: row.label
    Accessible.onCheckedChanged: ScreenReaderPress.stateChoice(row, row.current)
    Accessible.onCheckableChanged: ScreenReaderPress.stateChoice(row, row.current)
    onCurrentChanged: ScreenReaderPress.stateChoice(row, row.current)
    Component.onCompleted: ScreenReaderPress.stateChoice(row, row.current)
    background: Rectangle { color: row.hovered || row.pressed ? Theme.hover : Theme.none }

    contentItem: Row {
        spacing: 10
        leftPadding: 8
        Rectangle {
            visible: row.badge.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 10
            height: badgeText.implicitHeight + 4
            radius: 4
            color: Theme.accentTint
            border.color: Theme.accent
            Text { id: badgeText; anchors.centerIn: parent; text: row.badge; color: Theme.accent; font: Theme.label }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 120
            text: row.label
            color: Theme.text
            font: row.current ? Theme.bodyBold : Theme.body
            elide: Text.ElideRight
        }
    }
    Icon {
        visible: row.current
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        name: "check"
        color: Theme.accent
        size: 20
    }
}
