import QtQuick
import QtQuick.Controls
import Ciravo

// Stands in for a screen that is not built yet: names the route and its id.
Page {
    id: page
    property string route
    property string routeId

    background: Rectangle { color: Theme.background }

    Column {
        anchors.centerIn: parent
        spacing: 10
        width: Math.min(parent.width - 48, 560)

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.route
            color: Theme.text
            font: Theme.heading3
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: page.routeId.length > 0
            text: page.routeId
            color: Theme.textSecondary
            font: Theme.body
            wrapMode: Text.WrapAnywhere
        }
        AppButton {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: Router.stack.length > 1
            text: Strings.backArrow + " " + Strings.back
            onClicked: Router.pop()
        }
    }
}
