import QtQuick
import QtQuick.Controls
import Ciravo

// Shown for a path that matches no route.
Page {
    id: page
    property string path

    background: Rectangle { color: Theme.background }

    Column {
        anchors.centerIn: parent
        spacing: 10
        width: Math.min(parent.width - 48, 560)

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Strings.notFoundCode
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: 40
            font.bold: true
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.path
            color: Theme.textSecondary
            font: Theme.body
            wrapMode: Text.WrapAnywhere
        }
        AppButton {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Strings.backArrow + " " + Strings.back
            onClicked: Router.stack.length > 1 ? Router.pop() : Router.go("/")
        }
    }
}
