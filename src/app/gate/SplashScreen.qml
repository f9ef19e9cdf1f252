import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ciravo

// Shown while the device check runs: a small spinner once the check takes a while, nothing to press.
Rectangle {
    color: Theme.background

    WaitSpinner {
        anchors.centerIn: parent
        width: 36
        height: 36
        waiting: true
        Material.accent: Theme.accent
    }
}
