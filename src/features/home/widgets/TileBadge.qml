import QtQuick
import Ciravo

// A small rounded label on a tile or a list row ("12 tập", "TV", "PHIM").
Rectangle {
    id: badge
    property string text
    property color textColor: Theme.onMedia
    radius: 4
    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 4
    width: implicitWidth
    height: implicitHeight
    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        color: badge.textColor
        font.family: Theme.fontFamily
        font.pixelSize: 10
        font.bold: true
    }
}
