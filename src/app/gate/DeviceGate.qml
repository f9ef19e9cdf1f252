import QtQuick
import Ciravo

// The page of the route "/": the splash while the device check runs, then the home screen, or a
// page that keeps a barred or outdated device out until the program is closed.
Item {
    id: gate
    objectName: "deviceGate"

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
    // The home screen is not built yet: its placeholder stands in for it.
    Component {
        id: home
        RoutePlaceholder { objectName: "home"; route: "home" }
    }
}
