import QtQuick
import Ciravo

// A tinted icon from assets/icons: Icon { name: "play-circle"; color: Theme.accent; size: 18 }
// Each name, colour and size is rasterised once, off the interface thread, and then reused. While
// the theme crossfades the icon keeps its colour and takes the new one when the fade ends, so no
// icon is rasterised for a frame of the animation. A new image replaces the old one only once it is
// ready, so a change of colour never blinks.
Item {
    id: icon
    property string name
    property color color: Theme.onMedia
    property int size: 24

    // The colour the icon is drawn in: `color`, held still during a theme crossfade.
    property color tint: color
    Connections {
        target: Theme
        function onSwitchingChanged() {
            if (Theme.switching)
                icon.tint = icon.tint // holds the colour (ends the binding)
            else // once the palette has taken its last step, not before
                Qt.callLater(icon.follow)
        }
    }
    Component.onCompleted: if (Theme.switching) tint = color
    function follow() {
        if (!Theme.switching)
            tint = Qt.binding(() => icon.color)
    }

    readonly property string address: name.length ? "image://icon/" + name + "?" + tint : ""
    readonly property size pixels: Qt.size(size * Screen.devicePixelRatio, size * Screen.devicePixelRatio)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Image {
        id: shown
        anchors.fill: parent
        sourceSize: icon.pixels
        fillMode: Image.PreserveAspectFit
        smooth: true
        asynchronous: true
    }
    // Loads the next image out of sight; the shown one follows when it is ready (from the cache).
    Image {
        id: next
        visible: false
        sourceSize: icon.pixels
        asynchronous: true
        source: icon.address
        onStatusChanged: if (status !== Image.Loading) shown.source = source
        Component.onCompleted: if (status !== Image.Loading) shown.source = source
    }
}
