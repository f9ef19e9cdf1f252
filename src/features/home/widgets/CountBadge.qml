import QtQuick
import Ciravo

// The rounded pill with a tab's count; accent-coloured on the selected tab.
Rectangle {
    id: badge
    property int count: 0
    property bool highlighted: false
    radius: height / 2
    height: 20
    width: Math.max(height, label.implicitWidth + 14)
    color: highlighted ? Theme.primary : Theme.container
    Text {
        id: label
        anchors.centerIn: parent
        text: badge.count.toLocaleString(Qt.locale(), "f", 0)
        color: badge.highlighted ? Theme.textOnPrimary : Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.bold: true
    }
}
