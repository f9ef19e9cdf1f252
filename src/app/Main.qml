import QtQuick
import QtQuick.Window
import Ciravo

// The window: the program's own frame around the route stack. The frame draws on the first frame;
// the route stack (and the controls library its pages use) loads right after, without holding up
// the window.
Window {
    id: window
    width: 1200
    height: 760
    minimumWidth: 800
    minimumHeight: 560
    visible: true
    title: Strings.windowTitle
    flags: Qt.Window | Qt.FramelessWindowHint
    color: Theme.background

    DesktopWindowWrapper {
        id: frame
        anchors.fill: parent
        maximized: window.visibility === Window.Maximized
        fullScreen: window.visibility === Window.FullScreen
        onMinimizeRequested: window.showMinimized()
        onMaximizeRequested: window.showMaximized()
        onRestoreRequested: window.showNormal()
        onCloseRequested: window.close()
        onDragRequested: window.startSystemMove()

        Loader {
            id: routes
            objectName: "routeLoader"
            anchors.fill: parent
            asynchronous: true
            source: "qrc:/qt/qml/Ciravo/app/RouteStack.qml"
        }
    }
}
