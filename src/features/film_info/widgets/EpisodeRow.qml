import QtQuick
import QtQuick.Controls
import Ciravo

// One episode of the film-info list: its number (in the accent when watched in part), the host
// badge, the title with its progress or its size and audio labels, the format badge and the
// download control; a thin bar of the progress under it; highlighted under the pointer. A click on
// the title area, or Enter while it has the focus, plays the episode.
AppItemDelegate {
    id: row
    property int number: 1
    property string title
    property string host
    property string hostLabel
    property string format
    property string detail
    // Why the last download-all did not bring this episode; shown instead of the detail.
    property string failure
    property bool watched: false
    property real progress: 0
    // The offline-download control of the file, placed at the end of the row.
    property alias trailing: trailingSlot.data
    signal playRequested()

    height: 64
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    onClicked: row.playRequested()
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select) {
            event.accepted = true
            row.playRequested()
        }
    }

    background: Rectangle {
        color: row.hovered || row.activeFocus ? Theme.hover : Theme.none
        Rectangle {
            visible: row.watched
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.bottom: parent.bottom
            height: 2
            width: (parent.width - 48) * Math.max(0, Math.min(1, row.progress))
            color: Theme.accent
        }
    }

    contentItem: Item {
        Label {
            id: numberLabel
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            horizontalAlignment: Text.AlignHCenter
            text: row.number
            color: row.watched ? Theme.accent : Theme.textMuted
            font: Theme.bodyBold
        }
        HostBadge {
            id: hostBadge
            anchors.left: numberLabel.right
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: row.host.length > 0
            host: row.host
            label: row.hostLabel
        }
        LanBadge {
            id: lan
            anchors.left: hostBadge.visible ? hostBadge.right : numberLabel.right
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            visible: row.host === "webdav"
        }
        Column {
            anchors.left: lan.visible ? lan.right : hostBadge.visible ? hostBadge.right : numberLabel.right
            anchors.leftMargin: 10
            anchors.right: formatBadge.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                width: parent.width
                text: row.title
                color: Theme.text
                font: Theme.body
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                objectName: "episodeDetail"
                visible: text.length > 0
                width: parent.width
                text: row.failure.length > 0 ? row.failure : row.detail
                color: row.failure.length > 0 ? Theme.error : row.watched ? Theme.accent : Theme.textMuted
                font: Theme.bodySmall
                elide: Text.ElideRight
                Accessible.role: row.failure.length > 0 ? Accessible.AlertMessage : Accessible.StaticText
                Accessible.name: text
            }
        }
        FormatBadge {
            id: formatBadge
            anchors.right: trailingSlot.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.format
        }
        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }
}
