import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ciravo

// A bottom sheet of the player: slides up over the window, closes on a tap outside.
Popup {
    id: sheet
    PopupName { popup: sheet; text: sheet.heading }
    property string heading
    // At most this share of the window's height.
    property real maxHeightRatio: 0.55
    default property alias content: body.data
    // 0 hidden below the window, 1 fully shown; animated so that the position keeps following the
    // sheet's height.
    property real slide: 0

    parent: Overlay.overlay
    // The overlay sits outside the pages' styling: the sheet takes the theme itself.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.text
    modal: true
    padding: 0
    width: parent ? Math.min(parent.width, 720) : 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height * slide : 0
    height: parent ? Math.min(column.implicitHeight, parent.height * maxHeightRatio) : 0

    Overlay.modal: Rectangle { color: Theme.modalScrim }

    background: Rectangle {
        color: Theme.surface
        radius: 16
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 16; color: parent.color }
    }

    enter: Transition { NumberAnimation { property: "slide"; from: 0; to: 1; duration: 180; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "slide"; to: 0; duration: 150 } }

    contentItem: Flickable {
        clip: true
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: parent.width
            Text {
                text: sheet.heading
                color: Theme.text
                font: Theme.heading3
                leftPadding: 20
                topPadding: 16
                bottomPadding: 12
            }
            Rectangle { width: parent.width; height: 1; color: Theme.border }
            Column { id: body; width: parent.width }
        }
    }
}
