import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ciravo

// One host of the storage-services page: its logo, its name, the account (or "not connected"), a
// status dot and a chevron.
AppAbstractButton {
    id: row
    property string label
    property string imageName
    property string account
    readonly property bool connected: account.length > 0

    hoverEnabled: true
    padding: 14
    leftPadding: 16
    rightPadding: 12
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.description: connected ? account : Strings.notConnected

    background: Rectangle { radius: 12; color: row.hovered ? Theme.hover : Theme.none }
    contentItem: RowLayout {
        spacing: 14
        Item {
            width: 32; height: 32
            Image {
                id: logo
                anchors.fill: parent
                source: "qrc:/qt/qml/Ciravo/assets/images/hosts/" + row.imageName + ".svg"
                sourceSize: Qt.size(64, 64)
                fillMode: Image.PreserveAspectFit
                visible: status === Image.Ready
            }
            Icon {
                anchors.centerIn: parent
                visible: logo.status !== Image.Ready
                name: "link"
                color: Theme.accent
                size: 22
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label { text: row.label; color: Theme.text; font: Theme.bodyBold }
            Label {
                Layout.fillWidth: true
                text: row.connected ? row.account : Strings.notConnected
                color: Theme.textSecondary
                font: Theme.bodySmall
                elide: Text.ElideMiddle
            }
        }
        Row {
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8; height: 8; radius: 4
                color: row.connected ? Theme.success : Theme.textMuted
            }
            Label {
                text: row.connected ? Strings.connected : Strings.notConnected
                color: row.connected ? Theme.success : Theme.textMuted
                font: Theme.bodySmall
            }
        }
        Icon { name: "chevron-right"; color: Theme.textMuted; size: 18 }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
