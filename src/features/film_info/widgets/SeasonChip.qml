import QtQuick
import QtQuick.Controls
import Ciravo

// One choice of the season chips: filled with the accent when chosen.
AppAbstractButton {
    id: chip
    property bool selected: false
    checkable: false
    hoverEnabled: true
    height: 32
    width: label.implicitWidth + 28
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected
    background: Rectangle {
        radius: 16
        color: chip.selected ? Theme.accent : chip.hovered ? Theme.container : Theme.surface
        border.width: chip.selected ? 0 : 1
        border.color: Theme.border
    }
    contentItem: Text {
        id: label
        text: chip.text
        color: chip.selected ? Theme.textOnPrimary : Theme.text
        font: Theme.bodySmall
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
