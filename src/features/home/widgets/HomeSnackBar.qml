import QtQuick
import QtQuick.Controls
import Ciravo

// The floating report of the home screen: rounded, 16 from the sides and 80 from the bottom (above
// the input bar), dark or light after the theme; shown for four seconds. A new text replaces the
// one shown.
Item {
    id: snack
    property string text: ""
    property int duration: 4000
    property bool shown: false

    function show(message) {
        text = message
        shown = true
        hideTimer.restart()
    }

    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.leftMargin: 16
    anchors.rightMargin: 16
    anchors.bottomMargin: 80
    height: body.height
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 180 } }

    Timer {
        id: hideTimer
        interval: snack.duration
        onTriggered: snack.shown = false
    }

    Rectangle {
        id: body
        objectName: "snackBar"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, Math.max(320, label.implicitWidth + 40))
        height: label.implicitHeight + 28
        radius: 10
        color: Theme.snackBar
        Label {
            id: label
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: snack.text
            color: Theme.textOnSnackBar
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: snack.shown ? snack.text : ""
        }
        MouseArea {
            anchors.fill: parent
            onClicked: snack.shown = false
        }
    }
}
