import QtQuick
import Ciravo

// The group's cover in the hero: a 2:3 card with rounded corners and a soft shadow; a film icon
// while it loads, when there is none and when it fails.
Item {
    id: card
    property string source
    function addressOf(path) { return picture.addressOf(path) }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -1
        anchors.topMargin: 2
        radius: 11
        color: Theme.coverShadow
    }
    CoverImage {
        id: picture
        anchors.fill: parent
        source: card.source
        decodeWidth: 320
        radius: 10
        surroundColor: "transparent"
        placeholderIcon: "film"
        placeholderIconSize: 40
    }
}
