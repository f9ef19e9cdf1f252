import QtQuick
import Ciravo

// The 24-unit round mark of selection mode: accent with a white check when selected, white with a
// grey outline when not.
Rectangle {
    property bool checked: false
    width: 24
    height: 24
    radius: 12
    color: checked ? Theme.accent : Theme.sheet
    border.width: checked ? 0 : 1.5
    border.color: Theme.selectionMarkBorder
    Icon {
        anchors.centerIn: parent
        visible: parent.checked
        name: "check"
        color: Theme.textOnPrimary
        size: 16
    }
}
