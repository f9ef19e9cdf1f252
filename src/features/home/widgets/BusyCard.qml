import QtQuick
import QtQuick.Controls
import Ciravo

// The centred card shown while an intake runs: a small spinner and "Đang xử lý..." (fixed
// Vietnamese). Lets the pointer through.
Rectangle {
    id: card
    property string text: Strings.busyProcessing
    width: row.implicitWidth + 40
    height: 56
    radius: 14
    color: Theme.surface
    border.width: 1
    border.color: Theme.border
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12
        BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            running: card.visible
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: card.text
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
