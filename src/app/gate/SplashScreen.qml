import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ciravo

// Shown while the device check runs: a small spinner, nothing to press.
Rectangle {
    color: Theme.background

    BusyIndicator {
        anchors.centerIn: parent
        width: 36
        height: 36
        running: true
        Material.accent: Theme.accent
    }
}
