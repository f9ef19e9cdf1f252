import QtQuick
import Ciravo

// A cover picture for any screen: an address starting with "http" comes through the shared disk
// cache of covers, any other path is read as a local file; either is decoded beside the interface
// thread at `decodeWidth` pixels and cropped to the item. Until it is ready, and when it fails, the
// placeholder shows: `placeholderIcon` on a flat background. Rounded corners are cut out with the
// colour around the cover (`surroundColor`), which costs no extra texture per tile.
//   CoverImage { source: model.coverPath; decodeWidth: 300; radius: 10; placeholderIcon: "tv" }
Item {
    id: cover
    property string source: ""
    property int decodeWidth: 300
    property real radius: 0
    property color surroundColor: Theme.background
    property bool outlined: true
    property string placeholderIcon: "tv"
    property int placeholderIconSize: 36
    readonly property bool loaded: picture.status === Image.Ready
    readonly property alias status: picture.status

    function addressOf(path) {
        if (!path)
            return ""
        if (path.startsWith("http") || path.startsWith("file:") || path.startsWith("qrc:"))
            return path
        return "file://" + (path.startsWith("/") ? "" : "/") + path
    }

    Rectangle {
        anchors.fill: parent
        radius: cover.radius
        color: Theme.container
        visible: !cover.loaded
        Icon {
            anchors.centerIn: parent
            name: cover.placeholderIcon
            color: Theme.textMuted
            size: cover.placeholderIconSize
        }
    }

    Image {
        id: picture
        anchors.fill: parent
        source: cover.addressOf(cover.source)
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: cover.decodeWidth
        visible: cover.loaded
        clip: true
    }

    // A frame as wide as the radius, drawn outside the cover, whose inner edge is the rounded cover
    // outline: it paints the corners in the surrounding colour.
    Rectangle {
        visible: cover.radius > 0 && cover.loaded
        anchors.fill: parent
        anchors.margins: -cover.radius
        radius: cover.radius * 2
        color: Theme.none
        border.width: cover.radius
        border.color: cover.surroundColor
    }
    Rectangle {
        visible: cover.outlined
        anchors.fill: parent
        radius: cover.radius
        color: Theme.none
        border.width: 1
        border.color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08)
    }
}
