import QtQuick
import QtQuick.Controls
import Ciravo

// A short catalogue note of the group ("Full HD · Vietsub") in an accent-tinted badge.
Rectangle {
    id: badge
    property alias text: label.text
    property real maxWidth: 400
    radius: 6
    color: Theme.accentTint
    border.width: 1
    border.color: Theme.accent
    width: Math.min(label.implicitWidth + 16, maxWidth)
    height: label.implicitHeight + 8
    Label {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, badge.maxWidth - 16)
        color: Theme.accent
        font: Theme.label
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
