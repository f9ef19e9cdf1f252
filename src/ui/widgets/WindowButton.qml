import QtQuick
import Ciravo

// One of the title bar's window buttons: 46 x 32, a centred glyph, the hover colour under the pointer.
Item {
    id: button
    property string glyph: "minimize" // "minimize", "maximize", "restore" or "close"
    property color hoverColor: Theme.hover
    property color glyphColor: Theme.text
    signal clicked()

    width: 46
    height: 32
    Accessible.role: Accessible.Button
    Accessible.name: glyph === "minimize" ? Strings.minimizeWindow
                   : glyph === "maximize" ? Strings.maximizeWindow
                   : glyph === "restore" ? Strings.restoreWindow : Strings.closeWindow
    Accessible.onPressAction: button.clicked()

    Rectangle {
        anchors.fill: parent
        color: mouse.containsMouse ? button.hoverColor : Theme.none
    }

    Item {
        id: glyphBox
        width: 10
        height: 10
        anchors.centerIn: parent
        readonly property color ink: button.glyph === "close" && mouse.containsMouse ? Theme.closeHoverInk : button.glyphColor

        Rectangle { // dash
            visible: button.glyph === "minimize"
            width: 10; height: 1; anchors.centerIn: parent
            color: glyphBox.ink
        }
        Rectangle { // single square
            visible: button.glyph === "maximize"
            anchors.fill: parent
            color: Theme.none; border.color: glyphBox.ink; border.width: 1
        }
        Item { // overlapping squares
            visible: button.glyph === "restore"
            anchors.fill: parent
            Rectangle { x: 2; y: 0; width: 8; height: 8; color: Theme.none; border.color: glyphBox.ink; border.width: 1 }
            Rectangle { x: 0; y: 2; width: 8; height: 8; color: Theme.surface; border.color: glyphBox.ink; border.width: 1 }
        }
        Repeater { // cross
            model: button.glyph === "close" ? [45, -45] : []
            Rectangle {
                required property int modelData
                width: 13; height: 1; anchors.centerIn: parent
                rotation: modelData
                antialiasing: true
                color: glyphBox.ink
            }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
