import QtQuick
import QtQuick.Controls
import Ciravo

// Under the tabs: the view switch and the sort menu, or in selection mode the selection bar
// (cancel, select all, how many are selected, delete).
Item {
    id: bar
    property bool selectionMode: false
    property int selectedCount: 0
    property bool allSelected: false
    property int viewMode: 0 // 0 grid, 1 list
    property int sortOrder: 2
    signal cancelRequested()
    signal deleteRequested()
    signal selectAllRequested()
    signal viewModeRequested(int mode)
    signal sortOrderRequested(int order)

    implicitHeight: 52

    readonly property var sortLabels: [Strings.sortNameAz, Strings.sortNameZa, Strings.sortNewest, Strings.sortOldest]

    Row {
        visible: !bar.selectionMode
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        AppToolButton {
            id: viewSwitch
            objectName: "viewSwitch"
            anchors.verticalCenter: parent.verticalCenter
            readonly property string tip: bar.viewMode === 0 ? Strings.viewAsList : Strings.viewAsGrid
            ToolTip.visible: hovered
            ToolTip.text: tip
            ToolTip.delay: 500
            Accessible.name: tip
            contentItem: Icon { name: bar.viewMode === 0 ? "view-list" : "view-grid"; color: Theme.text; size: 22 }
            onClicked: bar.viewModeRequested(bar.viewMode === 0 ? 1 : 0)
        }
        AppAbstractButton {
            id: sortButton
            objectName: "sortButton"
            anchors.verticalCenter: parent.verticalCenter
            hoverEnabled: true
            height: 34
            width: sortRow.implicitWidth + 24
            Accessible.role: Accessible.Button
            Accessible.name: Strings.sort
            onClicked: sortMenu.open()
            background: Rectangle {
                radius: 17
                color: sortButton.hovered ? Theme.surface : Theme.none
                border.width: 1
                border.color: Theme.border
            }
            contentItem: Item {
                Row {
                    id: sortRow
                    anchors.centerIn: parent
                    spacing: 6
                    Icon { anchors.verticalCenter: parent.verticalCenter; name: "sort"; color: Theme.text; size: 18 }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Strings.sort + " · " + bar.sortLabels[bar.sortOrder]
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.Medium
                    }
                }
            }
            PopupName { popup: sortMenu; text: Strings.sort }
            Menu {
                id: sortMenu
                y: sortButton.height + 4
                x: 0
                Repeater {
                    model: bar.sortLabels
                    AppMenuItem {
                        required property int index
                        required property string modelData
                        height: 48
                        text: modelData
                        checkable: true
                        checked: bar.sortOrder === index
                        Accessible.name: modelData
                        onTriggered: bar.sortOrderRequested(index)
                    }
                }
            }
        }
    }

    Item {
        visible: bar.selectionMode
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8

        Row {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            AppButton {
                objectName: "cancelSelection"
                flat: true
                text: Strings.cancel
                onClicked: bar.cancelRequested()
            }
            AppButton {
                objectName: "selectAll"
                flat: true
                text: bar.allSelected ? Strings.deselectAllShort : Strings.selectAllShort
                palette.buttonText: Theme.primary
                contentItem: Text {
                    text: parent.text
                    color: Theme.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: bar.selectAllRequested()
            }
        }
        Label {
            anchors.centerIn: parent
            text: bar.selectedCount > 0 ? Strings.nSelected(bar.selectedCount) : Strings.selectToDelete
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
        }
        AppButton {
            objectName: "deleteSelection"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            enabled: bar.selectedCount > 0
            text: Strings.delete
            contentItem: Text {
                text: parent.text
                color: parent.enabled ? Theme.primary : Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.bold: parent.enabled
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: bar.deleteRequested()
        }
    }
}
