import QtQuick
import QtQuick.Controls
import Ciravo

// The container of a file ("MKV", "HLS") in a small outlined badge.
Rectangle {
    property alias text: label.text
    radius: 4
    width: label.implicitWidth + 10
    height: label.implicitHeight + 4
    color: Theme.none
    border.width: 1
    border.color: Theme.border
    Label {
        id: label
        anchors.centerIn: parent
        color: Theme.textSecondary
        font: Theme.label
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
