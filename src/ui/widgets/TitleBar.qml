import QtQuick
import Ciravo

// The program's own title bar: logo, name, and the window buttons. The whole row drags the window;
// a double click maximises or restores it.
Rectangle {
    id: bar
    property bool maximized: false
    signal minimizeRequested()
    signal toggleMaximizeRequested()
    signal closeRequested()
    signal dragRequested()

    height: 32
    color: Theme.surface
    Accessible.role: Accessible.TitleBar
    Accessible.name: Strings.brandName

    // Dragging and double clicking are for the pointer; the window buttons carry the same actions.
    MouseArea {
        anchors.fill: parent
        Accessible.ignored: true
        acceptedButtons: Qt.LeftButton
        onPressed: bar.dragRequested()
        onDoubleClicked: bar.toggleMaximizeRequested()
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Item {
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            // Decoded beside the interface thread: the window's first frame does not wait for
            // the image decoders, and the logo follows a frame or two later.
            Image {
                id: logo
                objectName: "titleBarLogo"
                anchors.fill: parent
                sourceSize: Qt.size(36, 36)
                source: bar.logoSource
                asynchronous: true
                Accessible.ignored: true // the name beside it says the same
            }
            Loader { // in case the logo cannot be read
                objectName: "logoFallback"
                anchors.centerIn: parent
                active: logo.status === Image.Error
                Accessible.ignored: true
                sourceComponent: Icon {
                    name: "play-circle"
                    color: Theme.accent
                    size: 18
                }
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            text: Strings.brandName
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }

    property url logoSource: Theme.dark ? "qrc:/qt/qml/Ciravo/assets/images/logo-dark.svg"
                                        : "qrc:/qt/qml/Ciravo/assets/images/logo-light.svg"

    Row {
        anchors.right: parent.right
        anchors.top: parent.top
        WindowButton {
            objectName: "minimizeButton"
            glyph: "minimize"
            onClicked: bar.minimizeRequested()
        }
        WindowButton {
            objectName: "maximizeButton"
            glyph: bar.maximized ? "restore" : "maximize"
            onClicked: bar.toggleMaximizeRequested()
        }
        WindowButton {
            objectName: "closeButton"
            glyph: "close"
            hoverColor: Theme.closeHover
            onClicked: bar.closeRequested()
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.border
    }
}
