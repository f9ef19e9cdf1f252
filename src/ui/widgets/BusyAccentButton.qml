import QtQuick
import QtQuick.Controls
import Ciravo

// The accent button with a spinner in place of its label while `busy` (still named by its label).
AccentButton {
    id: control
    property bool busy: false
    Accessible.name: text

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Text {
            id: label
            anchors.fill: parent
            visible: !control.busy
            text: control.text
            font: control.font
            color: Theme.textOnAccent
            opacity: control.enabled ? 1 : 0.5
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: control.busy
            running: control.busy
            width: 24
            height: 24
            Accessible.ignored: true
        }
    }
}
