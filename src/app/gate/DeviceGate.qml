import QtQuick
import Ciravo

// In front of the page of the route "/": the splash while the device check runs, then that page (the
// home screen), or a page that keeps a barred or outdated device out until the program is closed.
Item {
    id: gate
    objectName: "deviceGate"

    // The page behind the gate and its properties, as the route table gives them.
    property url page
    property var pageProperties: ({})

    readonly property string shown: content.item ? content.item.objectName : ""

    Component.onCompleted: DeviceCheck.start()

    Loader {
        id: content
        anchors.fill: parent
        sourceComponent: {
            switch (DeviceCheck.phase) {
            case DeviceCheck.Waiting:
                return splash
            case DeviceCheck.Blocked:
            case DeviceCheck.UpdateRequired:
                return gatePage
            default:
                return home
            }
        }
    }

    Component {
        id: splash
        SplashScreen { objectName: "splash" }
    }
    Component {
        id: gatePage
        GateScreen {
            objectName: DeviceCheck.phase === DeviceCheck.Blocked ? "blocked" : "updateRequired"
            iconName: DeviceCheck.iconName
            title: DeviceCheck.title
            message: DeviceCheck.message
        }
    }
    Component {
        id: home
        Loader {
            objectName: "home"
            Component.onCompleted: setSource(gate.page, gate.pageProperties)
        }
    }
}
