import QtQuick
import QtQuick.Controls
import Ciravo

// One entry of the source menu: an icon and a label. A button (not an item delegate, which Qt 6.4
// exposes as a list item whatever role it is given).
AppAbstractButton {
    id: entry
    property string iconName
    property string label

    implicitHeight: 56
    leftPadding: 24
    rightPadding: 24
    hoverEnabled: true
    text: label
    Accessible.name: label

    background: Rectangle { color: entry.down || entry.hovered || entry.visualFocus ? Theme.hover : Theme.none }

    contentItem: Row {
        spacing: 16
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: entry.iconName
            color: Theme.text
            size: 24
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: entry.label
            font: Theme.body
            color: Theme.text
        }
    }
}
