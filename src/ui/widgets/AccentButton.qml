import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ciravo

// The raised button of the theme: accent background, dark label, no elevation, radius 10.
AppButton {
    id: control
    Accessible.role: Accessible.Button
    Accessible.name: control.text
    Material.elevation: 0
    leftPadding: 24
    rightPadding: 24
    topPadding: 14
    bottomPadding: 14
    font.family: Theme.fontFamily
    font.pixelSize: 15
    font.bold: true
    font.capitalization: Font.MixedCase // labels read as written

    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.textOnAccent
        opacity: control.enabled ? 1 : 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: 48
        radius: 10
        color: !control.enabled ? Theme.border
             : control.down ? Theme.accentDark
             : control.hovered ? Qt.lighter(Theme.accent, 1.08) : Theme.accent
        Behavior on color { ColorAnimation { duration: 120 } }
    }
}
