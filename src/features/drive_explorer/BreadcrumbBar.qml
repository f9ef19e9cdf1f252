import QtQuick
import QtQuick.Controls
import Ciravo

// The explorer's title: the folders from the root to the current one in a row that scrolls
// sideways, separated by small chevrons. Earlier folders are in the accent colour and lead back to
// themselves; the current one is plain and inert.
ListView {
    id: bar
    property var names: []
    signal crumbActivated(int index)

    orientation: ListView.Horizontal
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: names
    implicitHeight: 40
    // The current folder stays in view.
    onCountChanged: Qt.callLater(function() { bar.positionViewAtEnd() })

    delegate: Row {
        required property int index
        required property string modelData
        readonly property bool current: index === bar.count - 1
        height: bar.height
        spacing: 4

        Icon {
            visible: index > 0
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron-right"
            color: Theme.textSecondary
            size: 14
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: modelData
            font: Theme.appBarTitle
            color: current ? Theme.text : Theme.accent
            rightPadding: 4

            Accessible.role: current ? Accessible.StaticText : Accessible.Button
            Accessible.name: modelData
            Accessible.onPressAction: if (!current) bar.crumbActivated(index)

            MouseArea {
                anchors.fill: parent
                enabled: !parent.parent.current
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: bar.crumbActivated(index)
            }
        }
    }
}
