import QtQuick
import QtQuick.Controls
import Ciravo

// One genre of the group, as a quiet outlined chip.
Rectangle {
    property alias text: label.text
    radius: 13
    height: 26
    width: label.implicitWidth + 20
    color: Theme.surface
    border.width: 1
    border.color: Theme.border
    Label {
        id: label
        anchors.centerIn: parent
        color: Theme.textSecondary
        font: Theme.bodySmall
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
