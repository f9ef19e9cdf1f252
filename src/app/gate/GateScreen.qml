import QtQuick
import Ciravo

// A page with no way onward: the device stays here until the program is closed.
Rectangle {
    id: page
    property string iconName
    property string title
    property string message

    color: Theme.background

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 440)
        spacing: 16

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: Theme.dark ? "qrc:/qt/qml/Ciravo/assets/images/logo-dark.svg"
                               : "qrc:/qt/qml/Ciravo/assets/images/logo-light.svg"
            sourceSize.height: 48
            fillMode: Image.PreserveAspectFit
        }
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: page.iconName
            color: Theme.accent
            size: 56
        }
        Text {
            objectName: "gateTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.title
            color: Theme.text
            font: Qt.font({ family: Theme.fontFamily, pixelSize: 20, weight: Font.Bold })
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "gateMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.message
            color: Theme.textMuted
            font: Theme.body
            wrapMode: Text.Wrap
        }
    }
}
