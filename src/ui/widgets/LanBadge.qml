import QtQuick
import Ciravo

// The "LAN" mark of items from a WebDAV server on the local network.
Rectangle {
    radius: 4
    color: Theme.lanBadge
    implicitWidth: row.implicitWidth + 8
    implicitHeight: row.implicitHeight + 4
    width: implicitWidth
    height: implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "house"
            color: Theme.textOnBadge
            size: 8
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Strings.lanBadge
            color: Theme.textOnBadge
            font.family: Theme.fontFamily
            font.pixelSize: 9
            font.bold: true
        }
    }
}
