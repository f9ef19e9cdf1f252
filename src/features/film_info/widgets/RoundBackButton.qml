import QtQuick
import QtQuick.Controls
import Ciravo

// A circular back button that floats over the hero.
AppAbstractButton {
    id: button
    width: 40
    height: 40
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: Strings.back
    ToolTip.visible: hovered
    ToolTip.text: Strings.back
    ToolTip.delay: 500
    background: Rectangle {
        radius: 20
        color: button.hovered ? Theme.floatingButtonHover : Theme.floatingButton
    }
    contentItem: Item {
        Icon { anchors.centerIn: parent; name: "arrow-back"; color: Theme.textOnPrimary; size: 22 }
    }
}
