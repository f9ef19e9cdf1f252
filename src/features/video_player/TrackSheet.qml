import QtQuick
import QtQuick.Controls
import Ciravo

// A bottom sheet of the player: slides up over the window, closes on a tap outside.
Popup {
    id: sheet
    property string heading
    // At most this share of the window's height.
    property real maxHeightRatio: 0.55
    default property alias content: body.data

    parent: Overlay.overlay
    modal: true
    padding: 0
    width: parent ? Math.min(parent.width, 720) : 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: parent ? Math.min(column.implicitHeight, parent.height * maxHeightRatio) : 0

    background: Rectangle {
        color: Theme.surface
        radius: 16
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 16; color: parent.color }
    }

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent.height; to: sheet.parent.height - sheet.height; duration: 180; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "y"; to: sheet.parent.height; duration: 150 } }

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
