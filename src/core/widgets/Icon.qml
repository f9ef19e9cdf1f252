import QtQuick

// A tinted icon from assets/icons: Icon { name: "play-circle"; color: Theme.accent; size: 18 }
Image {
    id: icon
    property string name
    property color color: "white"
    property int size: 24
    width: size
    height: size
    sourceSize: Qt.size(size * Screen.devicePixelRatio, size * Screen.devicePixelRatio)
    source: name.length ? "image://icon/" + name + "?" + color : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
    asynchronous: false
}
