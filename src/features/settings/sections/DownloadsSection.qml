import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ciravo

// Every offline copy on this device: a summary of their number and total size, then one row per
// copy with its play and delete buttons. Delete acts at once; play opens the player on the copy.
Item {
    id: section

    readonly property alias model: sectionState
    implicitHeight: sectionState.loading ? 80 : column.implicitHeight

    DownloadsSectionState { id: sectionState }

    BusyIndicator {
        anchors.centerIn: parent
        running: sectionState.loading
        visible: running
        Material.accent: Theme.accent
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 8
        visible: !sectionState.loading && !sectionState.failed

        Label {
            objectName: "noDownloads"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            visible: sectionState.count === 0
            text: Strings.noDownloads
            horizontalAlignment: Text.AlignHCenter
            color: Theme.textMuted
            font: Theme.body
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Rectangle {
            id: summary
            objectName: "downloadsSummary"
            Layout.fillWidth: true
            visible: sectionState.count > 0
            implicitHeight: 48
            radius: 10
            color: Theme.accentTint
            Accessible.role: Accessible.StaticText
            Accessible.name: summaryText.text + " " + countText.text

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                Label {
                    id: summaryText
                    Layout.fillWidth: true
                    text: Strings.downloaded + ": " + sectionState.totalSizeText
                    color: Theme.text
                    font: Theme.bodyBold
                    elide: Text.ElideRight
                }
                Label {
                    id: countText
                    text: Strings.nItems(sectionState.count)
                    color: Theme.textSecondary
                    font: Theme.body
                }
            }
        }

        Repeater {
            model: sectionState.rows
            delegate: DownloadRow {
                required property var modelData
                Layout.fillWidth: true
                row: modelData
                onPlay: {
                    const route = sectionState.play(row.id)
                    if (route.length)
                        Router.push(route)
                }
                onRemove: sectionState.remove(row.id)
            }
        }
    }
}
