import QtQuick
import Ciravo

// Wraps a page in the program's window frame:
//  - full screen (the window's own, or the player's): the page alone;
//  - normal window: the 32-unit title bar above the page;
//  - maximised window: the page fills the window and the bar slides in over it when the pointer
//    reaches the top 8 units, and slides out 600 ms after the pointer leaves it.
// The window's state comes in through `maximized` and `fullScreen`; requests go out as signals so
// that the frame can be driven and tested without a window manager.
Item {
    id: frame

    default property alias pageContent: pageArea.data
    property bool maximized: false
    property bool fullScreen: false
    property bool playerFullScreen: DesktopFullScreen.active
    property bool barShown: false
    property alias hideDelay: hideTimer.interval
    property alias logoSource: titleBar.logoSource

    readonly property string mode: (playerFullScreen || fullScreen) ? "bare" : (maximized ? "overlay" : "fixed")
    readonly property alias titleBar: titleBar
    readonly property alias hideTimer: hideTimer
    readonly property alias pageArea: pageArea

    signal minimizeRequested()
    signal maximizeRequested()
    signal restoreRequested()
    signal closeRequested()
    signal dragRequested()

    function showBar() {            // pointer entered the strip or the bar
        hideTimer.stop()
        barShown = true
    }
    function scheduleHide() {       // pointer left the bar
        hideTimer.restart()
    }
    function toggleMaximize() {
        if (maximized)
            restoreRequested()
        else
            maximizeRequested()
    }

    // Leaving the maximised state always hides the slide-in bar.
    onMaximizedChanged: if (!maximized) { barShown = false; hideTimer.stop() }

    Timer {
        id: hideTimer
        interval: 600
        onTriggered: if (frame.mode === "overlay") frame.barShown = false
    }

    Item {
        id: pageArea
        objectName: "pageArea"
        anchors.left: parent.left
        anchors.right: parent.right
        y: frame.mode === "fixed" ? titleBar.height : 0
        height: parent.height - y
    }

    // The invisible strip along the top edge of a maximised window.
    MouseArea {
        id: revealStrip
        objectName: "revealStrip"
        visible: frame.mode === "overlay"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 8
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onEntered: frame.showBar()
    }

    TitleBar {
        id: titleBar
        objectName: "titleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        visible: frame.mode !== "bare"
        maximized: frame.maximized
        y: frame.mode === "overlay" ? (frame.barShown ? 0 : -height) : 0
        Behavior on y {
            enabled: frame.mode === "overlay"
            NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
        }
        onMinimizeRequested: frame.minimizeRequested()
        onToggleMaximizeRequested: frame.toggleMaximize()
        onCloseRequested: frame.closeRequested()
        onDragRequested: frame.dragRequested()

        HoverHandler {
            id: barHover
            enabled: frame.mode === "overlay"
            onHoveredChanged: hovered ? frame.showBar() : frame.scheduleHide()
        }
    }
}
