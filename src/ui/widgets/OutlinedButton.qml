import QtQuick
import QtQuick.Controls
import Ciravo

// The outlined button of the theme: no fill, a border in the accent colour, radius 10.
AppButton {
    id: control
    Accessible.role: Accessible.Button
    Accessible.name: control.text
    property color tint: Theme.accent
    leftPadding: 24
    rightPadding: 24
    topPadding: 14
    bottomPadding: 14
    font.family: Theme.fontFamily
    font.pixelSize: 15
    font.bold: true
    flat: true
    font.capitalization: Font.MixedCase // labels read as written

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? control.tint : Theme.textMuted
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: 48
        radius: 10
        color: control.down ? Theme.accentTint : control.hovered ? Theme.hover : Theme.none
        border.width: 1.5
        border.color: control.enabled ? control.tint : Theme.border
    }
}
