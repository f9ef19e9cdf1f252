import QtQuick
import QtQuick.Controls
import Ciravo

// Above the episodes: a divider, the number of episodes shown (or "Episodes" while none is
// loaded), the order menu and the download-all control.
Column {
    id: header
    required property var film
    readonly property var sortLabels: [Strings.sortNameAz, Strings.sortNameZa, Strings.sortNewest, Strings.sortOldest]
    spacing: 0

    AppDivider { width: parent.width }
    Item {
        width: parent.width
        height: 56
        Label {
            objectName: "episodeCount"
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            text: header.film.episodeCount > 0 ? Strings.nEpisodes(header.film.filteredCount) : Strings.episodes
            color: Theme.text
            font: Theme.heading3
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            visible: header.film.episodeCount > 0

            AppAbstractButton {
                id: sortButton
                objectName: "episodeSort"
                readonly property bool chosen: header.film.sortOrder > 0
                readonly property string label: chosen ? header.sortLabels[header.film.sortOrder - 1] : Strings.sort
                height: 34
                width: sortRow.implicitWidth + 24
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: label
                onClicked: sortMenu.open()
                background: Rectangle {
                    radius: 17
                    color: sortButton.hovered ? Theme.surface : Theme.none
                    border.width: 1
                    border.color: sortButton.chosen ? Theme.accent : Theme.border
                }
                contentItem: Item {
                    Row {
                        id: sortRow
                        anchors.centerIn: parent
                        spacing: 6
                        Icon { anchors.verticalCenter: parent.verticalCenter; name: "sort"; size: 18
                               color: sortButton.chosen ? Theme.accent : Theme.text }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: sortButton.label
                            color: sortButton.chosen ? Theme.accent : Theme.text
                            font: Theme.bodySmall
                        }
                    }
                }
                PopupName { popup: sortMenu; text: Strings.sort }
                Menu {
                    id: sortMenu
                    y: sortButton.height + 4
                    Repeater {
                        model: header.sortLabels
                        AppMenuItem {
                            required property int index
                            required property string modelData
                            text: modelData
                            checkable: true
                            checked: header.film.sortOrder === index + 1
                            Accessible.role: Accessible.CheckBox
                            Accessible.name: modelData
                            Accessible.checkable: true
                            Accessible.checked: checked
                            onTriggered: header.film.setSortOrder(index + 1)
                        }
                    }
                }
            }

            AppAbstractButton {
                id: downloadAll
                objectName: "downloadAll"
                readonly property bool running: header.film.isDownloadingAll
                readonly property string label: running ? header.film.dlAllDone + "/" + header.film.dlAllTotal : Strings.downloadAll
                height: 34
                width: dlRow.implicitWidth + 24
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: label
                onClicked: header.film.downloadAll()
                background: Rectangle {
                    radius: 17
                    color: downloadAll.running ? Theme.accentTint : downloadAll.hovered ? Theme.surface : Theme.none
                    border.width: 1
                    border.color: downloadAll.running ? Theme.accent : Theme.border
                }
                contentItem: Item {
                    Row {
                        id: dlRow
                        anchors.centerIn: parent
                        spacing: 6
                        Icon { anchors.verticalCenter: parent.verticalCenter; visible: !downloadAll.running
                               name: "download-line"; color: Theme.text; size: 18 }
                        BusyIndicator { anchors.verticalCenter: parent.verticalCenter; visible: downloadAll.running
                                        running: visible; width: 18; height: 18 }
                        Text {
                            objectName: "downloadAllLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: downloadAll.label
                            color: downloadAll.running ? Theme.accent : Theme.text
                            font: Theme.bodySmall
                        }
                    }
                }
            }
        }
    }
}
